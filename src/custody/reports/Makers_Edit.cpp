/*
 * Supplies the data that turns the shared asset-party editor into the screen for the Makers table.
 * Makers() describes the table, its key and name columns, the Go to menus and the report, and the
 * constructor passes that description to TAssetPartyEdit together with the numbered messages. The
 * command MakersEdit is registered beside the screen name and decides whether a form is shown at
 * all.
 */
#include "custody/reports/Makers_Edit.h"

#include "common/FormSetup.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "custody/reports/C_Rep_Cards.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Makers_Edit", "Makers details", "دليل المصنّعين");
    RegisterProc("MakersEdit", MakersEdit);
});

TAssetParty Makers() {
    TGotoItem byName = GotoMenu("الاسم", "Name", 10, TGotoPattern::Prefix, "Maker_name", 1);
    byName.StarOnly = true;
    // ZeroRecordFx is the number of a message in the constructor's list: 11 is the text saying
    // that maker 0 is neither edited nor deleted. Renumber the two together.
    return {.FormName = "MakersEdit",
            .ScreenKey = "Makers_Edit",
            .Table = "Makers",
            .KeyColumn = "Maker_id",
            .NameColumn = "Maker_name",
            .CaptionA = "دليل المصنّعين",
            .CaptionE = "Makers details",
            .NameLabelA = "اسم المصنّع",
            .NameLabelE = "Maker name",
            .Goto = {GotoMenu("الرقم", "Code", 7, TGotoPattern::Number, "", 1), byName},
            .Print = PrintRepC_402,
            .ZeroRecordFx = 11};
}

}  // namespace

TMakersEdit::TMakersEdit(TUniMainModule& module)
    : TAssetPartyEdit(
          module, Makers(),
          {
              {1, "رقم السجل المحدد غير موجود.", "The specified record number not found."},
              {2, "اسم المصنّع غير صحيح.", "Incorrect manufacturer name."},
              {3, "رقم السجل مكرر.", "Duplicated record number."},
              {4, "اسم المصنّع موجود بالفعل في سجل مختلف.", "Maker name already exists in another record."},
              {6, "تحديد", "Go to"},
              {7, "رقم السجل", "Record number"},
              {8, "لايمكن إلغاء هذا السجل لأنه مستخدم في البيانات الأخرى.",
               "Can't delete this record because it is already deployed."},
              {9, "سيتم حذف سجل المصنّع رقم (@)", "Attempt to delete manufacturer record number (@)"},
              {10, "اسم المصنّع", "Maker name"},
              {11, "المصنّع رقم 0 لا يعدل ولا يحذف.", "Maker 0 is kept as it is: it is neither edited nor deleted."},
          }) {
    InitMasterForm();
}

void MakersEdit() {
    // The right is tested first, so a user without it cannot bring forward a form that is already
    // open either.
    if (!CheckOpenPermission("Makers_Edit")) return;
    if (BringFormToFront("MakersEdit")) return;
    TMakersEdit& form = UniMainModule().Form<TMakersEdit>();
    form.Show();
}

}  // namespace tallyra
