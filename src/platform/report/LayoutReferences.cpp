/*
 * Walks a layout page by page and band by band and flattens what it reads into one list. The
 * helpers parse each text or condition afresh and append to the caller's vector, so a band's own
 * source, conditions and links come before those of its objects. The only lookup is of a band's
 * master, whose source the right side of a link needs.
 */
#include "platform/report/LayoutReferences.h"

#include "platform/report/Expression.h"
#include "platform/rtl/Text.h"

namespace tallyra::report {

namespace {

void AddExpression(const Expression& e, const std::string& where, std::vector<LayoutReference>& out) {
    // A reference without a source is a variable; with one, it is a field of that source.
    for (const Expression::Reference& r : e.References())
        out.push_back(
            {r.source.empty() ? LayoutReference::Kind::Name : LayoutReference::Kind::Field, r.source, r.name, where});
    // An aggregate that names no band adds nothing here.
    for (const Expression::AggregateRef& a : e.Aggregates())
        if (!a.band.empty()) out.push_back({LayoutReference::Kind::Band, {}, a.band, where});
}

void AddText(const std::string& text, const std::string& where, std::vector<LayoutReference>& out) {
    if (text.empty()) return;
    const TextTemplate parsed = TextTemplate::Parse(text);
    for (const Expression* e : parsed.Expressions()) AddExpression(*e, where, out);
}

// Unlike AddText, takes the whole string as one expression.
void AddCondition(const std::string& text, const std::string& where, std::vector<LayoutReference>& out) {
    if (!text.empty()) AddExpression(Expression::Parse(text), where, out);
}

}  // namespace

std::vector<LayoutReference> LayoutReferences(const Layout& layout) {
    std::vector<LayoutReference> out;
    for (const ReportPage& page : layout.pages) {
        for (const Band& band : page.bands) {
            if (!band.dataSource.empty())
                out.push_back({LayoutReference::Kind::Source, band.dataSource, {}, band.name});
            AddCondition(band.condition, band.name, out);
            AddCondition(band.visibleIf, band.name, out);
            // Links pair a field of the detail's source with one of its master's.
            const Band* master = band.master.empty() ? nullptr : layout.FindBand(band.master);
            // Only a master that FindBand cannot resolve is listed.
            if (!band.master.empty() && !master)
                out.push_back({LayoutReference::Kind::Band, {}, band.master, band.name});
            for (const std::string& link : band.links) {
                const size_t eq = link.find('=');
                if (eq == std::string::npos) continue;
                // With "a=b", a belongs to this band's source and b to the master's.
                out.push_back({LayoutReference::Kind::Field, band.dataSource, TrimCopy(link.substr(0, eq)), band.name});
                // Without a master, only the left field is recorded.
                if (master)
                    out.push_back(
                        {LayoutReference::Kind::Field, master->dataSource, TrimCopy(link.substr(eq + 1)), band.name});
            }
            for (const ReportObject& o : band.objects) {
                AddText(o.text, o.name, out);
                AddCondition(o.visibleIf, o.name, out);
                AddCondition(o.indent, o.name, out);
            }
        }
    }
    return out;
}

}  // namespace tallyra::report
