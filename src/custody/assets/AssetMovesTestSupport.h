#pragma once
// The movement screens' tests: the asset fixture with employees, screens opened through
// their commands in any session, boxes answered, several sessions let go at once, and the
// rows the tests compare.
//
//     auto& f = Show<TAssetcheckout>(Session(), ShowAssetcheckout);
//     Fill(f, 1, 2, "20240301");
//     Ui().Click(f.btnSave);
//     EXPECT_EQ(TakeMessage(), "");
//     EXPECT_EQ(Checkouts(), "1/1/2/20240301/0");
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "custody/assets/AssetTestSupport.h"
#include "custody/staff/StaffTestSupport.h"

namespace tallyra::testing {

class AssetMovesTest : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        if (IsSkipped()) return;
        SeedEmployees(Db());
    }

    // An asset with its schedule; a checked-out one (state 1) with its open check-out,
    // numbered 100 + its number.
    void Add(int id, const TAssetSpec& spec) {
        AddAsset(id, spec);
        Build(id);
        if (spec.status == 1)
            Db().Execute("Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out) Values (?, ?, 1, 20240101)",
                         {id, 100 + id});
    }

    // The screen as its menu command opens it in the session.
    template <class F>
    static F& Show(TScreenSession& s, void (*command)()) {
        s.Ui().Run(command);
        return s.Module().template Form<F>();
    }
    template <class F>
    F& Show(void (*command)()) {
        return Show<F>(Session(), command);
    }
    // Typed into a box and left, as the browser sends it, in any session.
    static void TypeIn(TScreenSession& s, ui::TUniCustomEdit& edit, const std::string& text) {
        s.Ui().SetText(edit, text);
        s.Ui().Change(edit);
    }
    // The topmost box's text, answered with result ("" when none is open).
    static std::string Answer(TScreenSession& s, ui::TModalResult result) {
        auto dialogs = s.Ui().Dialogs();
        if (dialogs.empty()) return "";
        s.Ui().Answer(result);
        return dialogs.back().Text;
    }
    std::string Answer(ui::TModalResult result) { return Answer(Session(), result); }
    // Every box answered; the last one's text.
    static std::string TakeMessageIn(TScreenSession& s) {
        auto dialogs = s.Ui().Dialogs();
        std::string text = dialogs.empty() ? "" : dialogs.back().Text;
        while (!s.Ui().Dialogs().empty()) s.Ui().Answer(s.Ui().Dialogs().back().Buttons.front());
        return text;
    }

    // Chooses the row of a lookup combo whose key is key, as the user picks it.
    static void ChooseKey(TScreenSession& s, ui::TUniDBLookupComboBox& combo, int key) {
        ChooseComboKey(s.Ui(), combo, key);
    }

    // Runs the actions on threads of their own, let go together.
    static void AtOnce(const std::vector<std::function<void()>>& actions) {
        std::latch go(std::ptrdiff_t(actions.size()));
        std::vector<std::thread> threads;
        for (const auto& action : actions)
            threads.emplace_back([&go, &action] {
                go.arrive_and_wait();
                action();
            });
        for (std::thread& t : threads) t.join();
    }

    // Whether the session shows a form of that name.
    bool Shown(const char* name) {
        for (ui::TUniForm* f : Module().ShownForms())
            if (f->Name() == name) return true;
        return false;
    }

    // One session's part in a race: what it does when let go.
    struct TRaceStep {
        TScreenSession& session;
        std::function<void()> action;
    };
    // The steps let go at once; each session's boxes answered afterwards, the last text of
    // each, in the steps' order.
    static std::vector<std::string> Race(const std::vector<TRaceStep>& steps) {
        std::vector<std::string> messages(steps.size());
        std::vector<std::function<void()>> actions;
        for (size_t i = 0; i < steps.size(); ++i)
            actions.push_back([&steps, &messages, i] {
                steps[i].action();
                messages[i] = TakeMessageIn(steps[i].session);
            });
        AtOnce(actions);
        return messages;
    }
    static TRaceStep Clicks(TScreenSession& s, ui::TUniControl& button) {
        return {s, [&s, &button] { s.Ui().Click(button); }};
    }
    static TRaceStep Answers(TScreenSession& s, ui::TModalResult result) {
        return {s, [&s, result] { s.Ui().Answer(result); }};
    }

    int State(int asset) { return Db().Scalar("Select Status_id From Assets Where Asset_id = ?", {asset}).AsInt(); }
    // "asset/number/employee/out/in" of each check-out, in number order.
    std::string Checkouts() {
        std::string out;
        db::RecordSet rs =
            Db().Query("Select Asset_id, Trans_id, Emp_id, Date_out, Date_in From Trans_3 Order By Trans_id");
        for (size_t r = 0; r < rs.RowCount(); ++r)
            out += std::string(out.empty() ? "" : "; ") + rs.Value(r, 0).AsString() + "/" + rs.Value(r, 1).AsString() +
                   "/" + rs.Value(r, 2).AsCurrency().ToString() + "/" + rs.Value(r, 3).AsString() + "/" +
                   rs.Value(r, 4).AsString();
        return out;
    }
};

}  // namespace tallyra::testing
