#pragma once
// The record browsers' screen tests share this fixture: boxes found by name, typing as the
// browser sends it, the message shown last (every open box answered), row counts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/FormSetup.h"
#include "common/MasterListForm.h"
#include "testing/ScreenFixture.h"

namespace tallyra::testing {

// Chooses the row of a lookup combo whose key is key, as the user picks it.
inline void ChooseComboKey(ui::TUiTester& ui, ui::TUniDBLookupComboBox& combo, int key) {
    for (int i = 0; i < 20; ++i) {
        ui.SetItemIndex(combo, i);
        ui.Change(combo);
        if (combo.KeyValue() == std::to_string(key)) return;
    }
    ADD_FAILURE() << "no row " << key << " in " << combo.Name();
}

class MasterListsTest : public ScreenTest {
protected:
    static ui::TUniCustomEdit& Edit(TMasterListForm& f, const char* name) {
        auto* edit = dynamic_cast<ui::TUniCustomEdit*>(FindFormComponent(f, name));
        if (!edit) throw std::runtime_error(std::string("no edit ") + name);
        return *edit;
    }
    // Typed into a box and left, as the browser sends it.
    void Type(ui::TUniCustomEdit& edit, const std::string& text) {
        Ui().SetText(edit, text);
        Ui().Change(edit);
    }
    std::string TakeMessage() {
        auto dialogs = Ui().Dialogs();
        std::string text = dialogs.empty() ? "" : dialogs.back().Text;
        while (!Ui().Dialogs().empty()) Ui().Answer(Ui().Dialogs().back().Buttons.front());
        return text;
    }
    int Count(const std::string& table, const std::string& where = "1 = 1") {
        return Conn().Db().Scalar("Select Count(*) From " + table + " Where " + where).AsInt();
    }
};

}  // namespace tallyra::testing
