/*
 * Drives the date picker through a UI tester and checks its grid, its steps, its typed boxes and
 * the result it hands back. Open starts a session and shows the dialog with a callback that copies
 * the outcome into picked; Show then puts a chosen date on the open form. The tests click or type
 * on that form and compare its fields, its grid cells or picked. Open has to run first, since it
 * sets both the tester and the form pointer the other helpers use.
 */
#include "common/UniFormCalendar.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "lib/IntDates.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// The screen that opens the picker for one of its date boxes.
struct TCallerForm : TUniForm {
    explicit TCallerForm(TUniSession& s) : TUniForm(s, "Caller") {}
    TUniDateEdit edtDate{*this, "edtDate"};
};

// What the callback received. The count tells a callback that never ran from one that ran twice,
// which the other fields cannot show.
struct Picked {
    int calls = 0;
    TModalResult result = mrNone;
    int32_t date = 0;
    bool hijri = false;
    TUniControl* target = nullptr;
};

class Calendar : public ::testing::Test {
protected:
    void Open(bool hijri, bool arabic = false) {
        t = std::make_unique<TUiTester>(PlainSession(TSessionStart{"1.2.3.4", dir / "c"}, arabic));
        t->Run([&] {
            ShowCalendarDialog(
                [this](TTUniFormCalendar& f, TModalResult r) {
                    ++picked.calls;
                    picked.result = r;
                    picked.date = f.IntDate;
                    picked.hijri = f.ResultIsHijri;
                    picked.target = f.TargetControl;
                },
                hijri, &session().Form<TCallerForm>().edtDate);
            // Fetched inside Run because UniFormCalendar throws when no session is current.
            form = &UniFormCalendar();
        });
    }
    TUniSession& session() { return t->Session(); }
    // ShowDate does not convert a nonzero date, so the date passed must already belong to the
    // calendar that the flag names.
    void Show(int32_t date, bool hijri) {
        t->Run([&] {
            form->HijriMode = hijri;
            form->IntDate = date;
            form->ShowDate();
        });
    }
    // The day captions of the grid, row by row, "." for an empty disabled button.
    std::string Grid() {
        std::string s;
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 7; ++c) {
                TUniButton& b = form->DayButton(r, c);
                EXPECT_EQ(b.Enabled(), !b.Caption().empty());
                s += (b.Caption().empty() ? "." : b.Caption()) + (c == 7 ? "|" : " ");
            }
        return s;
    }
    // Rows and columns count from 1, so {0, 0} means that no button shows the day.
    std::pair<int, int> CellOf(int day) {
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 7; ++c)
                if (form->DayButton(r, c).Caption() == std::to_string(day)) return {r, c};
        return {0, 0};
    }

    // Declared before the tester, so it is destroyed after it and the session's folder outlasts
    // the session.
    tallyra::testing::TempDir dir;
    std::unique_ptr<TUiTester> t;
    TTUniFormCalendar* form = nullptr;
    Picked picked;
};

}  // namespace

TEST_F(Calendar, MonthGridsStartUnderTheirWeekDay) {
    Open(false);
    struct Case {
        int32_t date;
        bool hijri;
        std::pair<int, int> first, last;
        int days;
    };
    // The first and last cells follow from the week day and the month's length. March 2024 begins
    // on a Friday, week day 6, so its column is 6 % 7 + 1 = 7; day 31 is then cell 6 + 30 = 36
    // counted from 0, which is row 6, column 2.
    const Case cases[] = {
        {20240615, false, {1, 1}, {5, 2}, 30},  // June 2024 begins on a Saturday
        {20240310, false, {1, 7}, {6, 2}, 31},  // March 2024 begins on a Friday
        {20230201, false, {1, 5}, {5, 4}, 28},  // a Wednesday
        {20240229, false, {1, 6}, {5, 6}, 29},  // leap February, from a Thursday
        {14450915, true, {1, 2}, {5, 3}, 30},   // Ramadan 1445 (30 days) begins on Sunday 10 March 2024
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        Show(c.date, c.hijri);
        EXPECT_EQ(CellOf(1), c.first);
        EXPECT_EQ(CellOf(c.days), c.last);
        // The day after the last must be absent, or a grid running past the month's end would
        // still pass the two checks above.
        EXPECT_EQ(CellOf(c.days + 1), (std::pair{0, 0}));
        Grid();  // enabled exactly where a day is shown
        auto [r, col] = CellOf(IntDateDay(c.date));
        EXPECT_EQ(form->Box.Left(), form->DayButton(r, col).Left() - 1);
        EXPECT_EQ(form->Box.Top(), form->DayButton(r, col).Top() - 1);
    }
    // Ties the Hijri case to a fixed Gregorian day, because the grid finds a Hijri month's first
    // week day through this conversion.
    EXPECT_EQ(SwapCalendarIntDate(14450901), 20240310);
}

TEST_F(Calendar, OpensOnTodayInTheCallersCalendarAndSwitchesBack) {
    Open(true);
    EXPECT_EQ(form->G.ItemIndex(), 1);
    EXPECT_TRUE(IsHijriIntDate(form->IntDate));
    EXPECT_EQ(SwapCalendarIntDate(form->IntDate), TodayIntDate());
    EXPECT_EQ(form->edtYear.Text(), std::to_string(IntDateYear(form->IntDate)));

    Show(20240310, false);
    t->SetItemIndex(form->G, 1);
    t->Change(form->G);
    EXPECT_TRUE(form->HijriMode);
    EXPECT_EQ(form->IntDate, SwapCalendarIntDate(20240310));
    EXPECT_EQ(form->edtMonth.Text(), "09");  // 1 Ramadan 1445
    // Switching back must give the starting day again: 20240310 becomes 14450901 and returns
    // unchanged.
    t->SetItemIndex(form->G, 0);
    t->Change(form->G);
    EXPECT_EQ(form->IntDate, 20240310);
    EXPECT_EQ(form->ToolBar.Caption(), IntDateToText(20240310, false));
}

TEST_F(Calendar, StepsAndTypedParts) {
    Open(false);
    Show(20240131, false);
    t->Click(form->UniButton2);  // a month on from 31 January: the last of February
    EXPECT_EQ(form->IntDate, 20240229);
    t->Click(form->UniButton4);  // a year on: 28 February 2025
    EXPECT_EQ(form->IntDate, 20250228);
    // A lowered day is not raised again: a year back from 20250228 is 20240228, not the 29th, and
    // a month back from there is 20240128.
    t->Click(form->UniButton3);
    t->Click(form->UniButton1);
    EXPECT_EQ(form->IntDate, 20240128);
    t->Click(form->DayButton(3, 3));  // January 2024 begins on a Monday: row 3, Monday is the 15th
    EXPECT_EQ(form->IntDate, 20240115);

    struct Case {
        bool hijri;
        const char* typed;
        const char* shown;
    };
    // The years taken are 1911 to 2049 and 1334 to 1482. A refused year puts back the one last
    // shown, here 2024 or 1445.
    for (Case c : {Case{false, "2050", "2024"},
                   {false, "1910", "2024"},
                   {false, "2030", "2030"},
                   {true, "1483", "1445"},
                   {true, "1333", "1445"},
                   {true, "1440", "1440"}}) {
        SCOPED_TRACE(c.typed);
        Show(c.hijri ? 14450704 : 20240115, c.hijri);
        t->SetText(form->edtYear, c.typed);
        t->Change(form->edtYear);
        EXPECT_EQ(form->edtYear.Text(), c.shown);
        EXPECT_EQ(IntDateYear(form->IntDate), std::stoi(c.shown));
    }
    // The two boxes recover differently: a bad day becomes a fixed 1, while a bad month returns to
    // the month last shown, January here.
    Show(20240115, false);
    t->SetText(form->edtDay, "45");
    t->Change(form->edtDay);
    EXPECT_EQ(form->edtDay.Text(), "1");
    t->SetText(form->edtMonth, "13");
    t->Change(form->edtMonth);
    EXPECT_EQ(form->edtMonth.Text(), "01");
}

TEST_F(Calendar, OkReturnsTheTypedDateAndRefusesDaysTheMonthLacks) {
    Open(false);
    struct Case {
        bool hijri;
        const char *day, *month, *year;
        const char* refusal;
    };
    // Change is not called after these texts are set, so OK itself has to refuse them. The year
    // handler would have put 2050 back to 2024, making 10 April a valid date. An empty box reads
    // as -1 and is refused as a number before the date is checked.
    const Case refused[] = {
        {false, "31", "04", "2024", "Invalid date value."}, {false, "29", "02", "2023", "Invalid date value."},
        {true, "30", "02", "1445", "Invalid Hijri date."},  {false, "", "04", "2024", "Incorrect number."},
        {false, "10", "04", "2050", "Invalid date value."},  // sent past the key filter
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.refusal);
        Show(c.hijri ? 14450101 : 20240101, c.hijri);
        t->SetText(form->edtDay, c.day);
        t->SetText(form->edtMonth, c.month);
        t->SetText(form->edtYear, c.year);
        t->Click(form->btnOk);
        // Stops the test here when there is no message, since the next line reads the first one.
        ASSERT_EQ(t->Dialogs().size(), 1u);
        EXPECT_EQ(t->Dialogs()[0].Text, c.refusal);
        t->Answer(mrOk);
        EXPECT_TRUE(form->Visible());
        EXPECT_EQ(picked.calls, 0);
    }
    // The year box keeps the 2024 that Show wrote, so typing only day and month gives 20240430.
    // The single call counted below also proves that the refusals never reached the callback.
    Show(20240101, false);
    t->SetText(form->edtDay, "30");
    t->SetText(form->edtMonth, "04");
    t->Click(form->btnOk);
    EXPECT_EQ(picked.calls, 1);
    EXPECT_EQ(picked.result, mrOk);
    EXPECT_EQ(picked.date, 20240430);
    EXPECT_FALSE(picked.hijri);
}

TEST_F(Calendar, HijriResultsAndCancel) {
    Open(true, true);
    EXPECT_EQ(form->Caption(), " التقويم");
    TUniControl* expectedTarget = &session().Form<TCallerForm>().edtDate;
    t->Click(form->btnOk);
    EXPECT_EQ(picked.result, mrOk);
    EXPECT_TRUE(picked.hijri);  // opened in Hijri mode, type untouched
    EXPECT_EQ(picked.date, SwapCalendarIntDate(TodayIntDate()));
    EXPECT_EQ(picked.target, expectedTarget);

    // This second session leaves picked as it was, still holding mrOk, so reading mrCancel proves
    // that the callback ran for Cancel too.
    Open(false);
    t->Click(form->btnCancel);
    EXPECT_EQ(picked.result, mrCancel);
}
