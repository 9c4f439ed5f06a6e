#pragma once
// The triggers that raise the catalogue's version (table Catalogue_Version) in the unit of
// every change to what the web shop offers, on both engines: an offered item inserted or
// deleted, and a change of an item's web flag, kit flag or group. Whichever process or
// screen writes the item, the shop's shared counts see it at their next read.
//
//     for (const std::string& sql : CatalogueVersionStatements(engine)) db.Execute(sql);
//
// The version moves once per row that changes what is offered; on the server an insert or a
// delete moves it once per statement (a copy of thousands of items moves it once).
#include <string>
#include <vector>

#include "platform/db/Types.h"

namespace tallyra::schema {

// The guarded drops and creations of the triggers (and on the server their function), to be
// run one by one; running them again renews them.
std::vector<std::string> CatalogueVersionStatements(db::EngineType engine);

// The names of the triggers, as created.
std::vector<std::string> CatalogueVersionTriggerNames(db::EngineType engine);

}  // namespace tallyra::schema
