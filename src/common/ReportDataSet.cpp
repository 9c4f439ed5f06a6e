#include "common/ReportDataSet.h"

namespace tallyra {

TfrxDBDataset::~TfrxDBDataset() {
    try {
        if (ds_.Active() && startRecNo_ > 0 && !ds_.IsEmpty()) ds_.SetRecNo(startRecNo_);
    } catch (...) {
        // The dataset stays where the print left it.
    }
}

report::Value TfrxDBDataset::Field(std::string_view name) const {
    if (Eof()) return report::Value();
    TField* field = ds_.FindField(name);
    return field ? report::Value::FromVariant(field->Value()) : report::Value();
}

}  // namespace tallyra
