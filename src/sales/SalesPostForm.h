#pragma once
// The two conversion screens (Sales_Post.h for offers, Sales_Post_2.h for bookings): the
// current store's sources that are neither deleted nor converted, with their customer;
// "Convert" asks, takes a book number at a prompt and converts the chosen one in one unit
// (SalesConversion.h); the list is read again after every conversion, so a source never
// stays listed once converted. The screens test no right of their own.
#include <cstdint>
#include <string>

#include "common/FormSetup.h"
#include "common/QueryWindowSource.h"
#include "platform/rtl/BiTextError.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TSalesPostForm : public ui::TUniForm {
public:
    TQueryWindowSource List;
    ui::TUniDBGrid G{*this, "G"};
    ui::TUniPanel pnlBottom{*this, "pnlBottom"};
    ui::TUniButton btnPost{pnlBottom, "btnPost"}, btnClose{pnlBottom, "btnClose"};

    // "Convert": the question, (the stock), the book number's prompt, the conversion.
    void btnPostClick();
    // The list read again (after a conversion, or as the screen opens).
    void OpenList();

protected:
    struct TTexts {
        TBiText title, numberColumn, confirm, bookPrompt, posted;
    };
    TSalesPostForm(TUniMainModule& module, std::string name, TTexts texts);

    // The list's statement (the current store's sources, "?" for the store).
    virtual std::string ListSql() const = 0;
    // Whether the source has lines (nothing happens without).
    virtual bool HasLines(int16_t store, int32_t number) = 0;
    // Before the book number is asked: a refusal shows its text.
    virtual void CheckBeforeBook(int16_t store, int32_t number) {}
    virtual int32_t Convert(int16_t store, int32_t number, double book) = 0;

    TUniMainModule& Module() { return module_; }
    TFormSetup Setup{*this};

private:
    void Run(int16_t store, int32_t number, const std::string& bookText);

    TUniMainModule& module_;
    TTexts texts_;
};

}  // namespace tallyra
