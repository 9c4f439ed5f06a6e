// The band engine: lays a layout's bands out on pages from the report's sources.
//
// Bands are never split: a band that does not fit in what is left of the page starts a new
// page (page footer, page header, column headers, and the open group headers marked to
// repeat). Roll paper never breaks; its page grows with its content. When any text asks
// for TOTALPAGES the report is laid out twice, the second time with the count of the first.
// Each page goes to the caller as soon as it is laid out (its footers printed), so the
// engine holds one page at a time whatever the report's length.
#include <algorithm>
#include <map>
#include <optional>

#include "platform/report/Barcode.h"
#include "platform/report/Expression.h"
#include "platform/report/PangoText.h"
#include "platform/report/Report.h"
#include "platform/rtl/Text.h"

namespace tallyra::report {

namespace {
// A box that holds one number or date and nothing else: a figure, read only whole.
bool IsOneFigure(const Box& box) {
    return box.numberSpans.size() == 1 && box.numberSpans[0].first == 0 && box.numberSpans[0].second == box.text.size();
}

// Whether the text may be too long for one line of its box, reckoned high: no character of
// the faces the prints use is wider than its type's size in points, a third more in
// pixels. A text surely shorter is not measured.
bool MayWrap(const Box& box) {
    // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped. At size 10
    // each character is reckoned at 14 pixels, so in a box 100 wide six characters (84) are surely
    // short enough and seven (98 against 96) are measured.
    size_t characters = 0;
    for (const char c : box.text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return double(characters) * box.font.size * 1.4 > box.bounds.width - 4;
}
}  // namespace

// Runs one layout pass and is also the scope its expressions are evaluated in, so a text sees the
// engine's state at the moment it is rendered: the sources' current rows, the page and line
// numbers and the running totals. The order of moving rows, counting and rendering therefore
// decides what is printed. The report and the sink are held by reference and must outlive the
// engine.
class BandEngine final : public EvalScope {
public:
    BandEngine(Report& report, int totalPages, const Report::PageSink& sink)
        : r_(report),
          layout_(report.GetLayout()),
          arabic_(layout_.language == "ar"),
          totalPages_(totalPages),
          sink_(sink) {}

    // False with error_ set when the layout names a source the report lacks.
    bool Run();
    int PageCount() const { return pageCount_; }
    const std::string& Error() const { return error_; }

    Value Field(std::string_view source, std::string_view field) const override {
        const DataSource* s = r_.FindDataSource(source);
        return s ? s->Field(field) : Value();
    }
    Value Name(std::string_view name) const override {
        if (const Value* v = r_.Variable(name)) return *v;
        if (r_.resolver_)
            if (auto answered = r_.resolver_(name)) return *answered;
        return Value();
    }
    Value Aggregate(const Expression& expr, int node) const override;
    int Page() const override { return pageCount_; }
    int TotalPages() const override { return totalPages_; }
    int Line() const override { return line_; }

private:
    struct CObject {
        const ReportObject* o;
        TextTemplate text;
        std::optional<Expression> visible, indent;
    };
    // Lives behind a unique_ptr in bands_, because the lists by kind, the totals and openRepeated_
    // keep plain pointers to it and need its address to stay the same.
    struct CBand {
        const Band* b;
        std::vector<CObject> objects;
        std::optional<Expression> condition, visible;
        DataSource* source = nullptr;
        bool grows = false;
        std::vector<CBand*> details, groupHeaders, groupFooters;  // of a data band
        std::vector<std::string> lastGroupValues;                 // of a master: one per header
        int line = 0;
    };
    // When a total starts again. Report in effect means one layout page, since `Compile` drops all
    // totals before each.
    enum class Reset { Report, Page, Group };
    // One running total for one aggregate call in one expression: fed by the printed rows of
    // `over`, cleared as `reset` says. With `over` null nothing feeds it. An empty sum, min or max
    // means that no value came yet, which differs from zero.
    struct Acc {
        const Expression* expr = nullptr;
        Expression::AggregateRef ref{};
        const CBand* over = nullptr;
        Reset reset = Reset::Report;
        const CBand* group = nullptr;  // the group header that restarts it
        Value sum, min, max;
        int64_t count = 0;
        void Clear() {
            sum = min = max = Value();
            count = 0;
        }
    };

    bool Compile(const ReportPage& page);
    void AddAggregates(const CBand& band, const Expression& expr);
    void Accumulate(const CBand& band);
    void ResetAccs(Reset reset, const CBand* group);
    const CBand* OwnerHeader(const CBand& footer) const;

    void RunPage(const ReportPage& page);
    void StartPage(bool first);
    void EndPage();
    void RunData(CBand& band, const DataSource* master);
    void OpenGroups(CBand& master, size_t from);
    void CloseGroups(CBand& master, size_t downTo);
    // Prints a band at the current position, after a page break when it does not fit.
    void PrintBand(CBand& band, bool isData = false);
    // Renders the band's objects at top; returns its height.
    double Render(CBand& band, double top, std::vector<Box>* out, double left = 0);
    void RenderObject(const CObject& co, double top, double left, std::vector<Box>& out, double& bottom);
    // Ends a line of a band printed in columns.
    void CloseColumns();

    Report& r_;
    const Layout& layout_;
    bool arabic_;
    int totalPages_;
    const Report::PageSink& sink_;
    std::string error_;
    int line_ = 0;

    const PageSetup* setup_ = nullptr;
    std::vector<std::unique_ptr<CBand>> bands_;
    std::vector<CBand*> titles_, pageHeaders_, columnHeaders_, masters_, columnFooters_, summaries_, pageFooters_;
    std::vector<Acc> accs_;
    std::map<std::pair<const Expression*, int>, size_t> accIndex_;
    std::vector<CBand*> openRepeated_;  // open group headers that repeat on a new page

    PageOut page_;  // the page being laid out
    int pageCount_ = 0;
    // Pixels from the top of the page: where the next band goes, how far down bands may reach, and
    // where the headers ended. y_ greater than contentTop_ means the page already holds content.
    double y_ = 0, limit_ = 0, contentTop_ = 0;
    // The band whose line of columns is open, the column next to fill, and the line's extent.
    CBand* columnBand_ = nullptr;
    int column_ = 0;
    double lineHeight_ = 0;
};

// Turns one layout page into compiled bands in three passes: parse the bands and find their
// sources, sort them by kind, then register the aggregates. Sorting waits for the full set, so a
// detail may stand before its master.
bool BandEngine::Compile(const ReportPage& page) {
    bands_.clear();
    for (auto* v : {&titles_, &pageHeaders_, &columnHeaders_, &masters_, &columnFooters_, &summaries_, &pageFooters_})
        v->clear();
    accs_.clear();
    accIndex_.clear();
    for (const Band& b : page.bands) {
        auto cb = std::make_unique<CBand>();
        cb->b = &b;
        if (!b.condition.empty()) cb->condition = Expression::Parse(b.condition);
        if (!b.visibleIf.empty()) cb->visible = Expression::Parse(b.visibleIf);
        for (const ReportObject& o : b.objects) {
            CObject co{&o, TextTemplate::Parse(o.text), std::nullopt, std::nullopt};
            if (!o.visibleIf.empty()) co.visible = Expression::Parse(o.visibleIf);
            if (!o.indent.empty()) co.indent = Expression::Parse(o.indent);
            cb->grows |= o.grow || o.kind == ObjectKind::Barcode;
            cb->objects.push_back(std::move(co));
        }
        if (b.kind == BandKind::MasterData || b.kind == BandKind::DetailData) {
            cb->source = r_.FindDataSource(b.dataSource);
            if (!cb->source) {
                error_ = "The data source \"" + b.dataSource + "\" of band \"" + b.name + "\" is missing";
                return false;
            }
        }
        bands_.push_back(std::move(cb));
    }
    // Group headers belong to the next master; group footers to the master before them.
    std::vector<CBand*> pendingHeaders;
    CBand* lastMaster = nullptr;
    for (auto& up : bands_) {
        CBand* cb = up.get();
        switch (cb->b->kind) {
            case BandKind::ReportTitle:
                titles_.push_back(cb);
                break;
            case BandKind::PageHeader:
                pageHeaders_.push_back(cb);
                break;
            case BandKind::ColumnHeader:
                columnHeaders_.push_back(cb);
                break;
            case BandKind::ColumnFooter:
                columnFooters_.push_back(cb);
                break;
            case BandKind::ReportSummary:
                summaries_.push_back(cb);
                break;
            case BandKind::PageFooter:
                pageFooters_.push_back(cb);
                break;
            case BandKind::GroupHeader:
                pendingHeaders.push_back(cb);
                break;
            case BandKind::GroupFooter:
                if (lastMaster) lastMaster->groupFooters.push_back(cb);
                break;
            case BandKind::MasterData:
                // Headers stay in layout order, outermost first. The clear is needed because a
                // moved-from vector has no guaranteed content.
                cb->groupHeaders = std::move(pendingHeaders);
                pendingHeaders.clear();
                cb->lastGroupValues.assign(cb->groupHeaders.size(), {});
                masters_.push_back(cb);
                lastMaster = cb;
                break;
            case BandKind::DetailData:
                // The master is looked up by name among all bands, so a detail can hang under
                // another detail and nest further.
                for (auto& m : bands_)
                    if (SameText(m->b->name, cb->b->master)) m->details.push_back(cb);
                break;
        }
    }
    // Runs only now, with the objects at their final addresses: totals are keyed by the address of
    // their expression, which changed while the objects were moved into their vectors.
    for (auto& up : bands_) {
        for (const CObject& co : up->objects) {
            for (const Expression* e : co.text.Expressions()) AddAggregates(*up, *e);
            if (co.visible) AddAggregates(*up, *co.visible);
            if (co.indent) AddAggregates(*up, *co.indent);
        }
    }
    return true;
}

// Footers mirror headers: with two headers, footer 0 closes header 1 (the inner one) and footer 1
// closes header 0. A footer beyond the number of headers has no owner and gives null.
const BandEngine::CBand* BandEngine::OwnerHeader(const CBand& footer) const {
    for (const CBand* m : masters_) {
        const size_t n = m->groupHeaders.size();
        for (size_t i = 0; i < m->groupFooters.size() && i < n; ++i)
            if (m->groupFooters[i] == &footer) return m->groupHeaders[n - 1 - i];
    }
    return nullptr;
}

void BandEngine::AddAggregates(const CBand& band, const Expression& expr) {
    for (const Expression::AggregateRef& ref : expr.Aggregates()) {
        Acc acc;
        acc.expr = &expr;
        acc.ref = ref;
        // Without a band name the aggregate counts the first master band, otherwise the first band
        // of that name. Only data bands feed totals, so naming another kind leaves the total at
        // its start.
        for (auto& b : bands_) {
            const bool data = b->b->kind == BandKind::MasterData || b->b->kind == BandKind::DetailData;
            if (ref.band.empty() ? (data && b->b->kind == BandKind::MasterData) : SameText(b->b->name, ref.band)) {
                acc.over = b.get();
                break;
            }
        }
        // What restarts a total depends on the band that prints it, not on the band it counts: the
        // same sum is a page total in a page footer, a group total in a group footer and a running
        // total in a data band.
        switch (band.b->kind) {
            case BandKind::GroupFooter:
                acc.reset = Reset::Group;
                acc.group = OwnerHeader(band);
                break;
            case BandKind::GroupHeader:
                acc.reset = Reset::Group;
                acc.group = &band;
                break;
            case BandKind::PageHeader:
            case BandKind::PageFooter:
                acc.reset = Reset::Page;
                break;
            default:
                break;
        }
        accIndex_[{&expr, ref.node}] = accs_.size();
        accs_.push_back(std::move(acc));
    }
}

// `PrintBand` calls this for a data row about to be printed, with the source standing on that row.
// A row hidden by its band's visibility condition does not get here and so enters no total.
void BandEngine::Accumulate(const CBand& band) {
    for (Acc& a : accs_) {
        if (a.over != &band) continue;
        // Rows count even when the argument is empty: 10, empty and 20 give count 3 and sum 30,
        // and so an average of 10.
        ++a.count;
        if (a.ref.argument < 0) continue;
        Value v = a.expr->EvaluateNode(a.ref.argument, *this);
        if (v.IsEmpty()) continue;
        a.sum = a.sum.IsEmpty() ? v : ApplyOperator('+', a.sum, v);
        if (a.min.IsEmpty() || CompareValues(v, a.min) < 0) a.min = v;
        if (a.max.IsEmpty() || CompareValues(v, a.max) > 0) a.max = v;
    }
}

void BandEngine::ResetAccs(Reset reset, const CBand* group) {
    for (Acc& a : accs_)
        if (a.reset == reset && (reset != Reset::Group || a.group == group)) a.Clear();
}

Value BandEngine::Aggregate(const Expression& expr, int node) const {
    auto it = accIndex_.find({&expr, node});
    if (it == accIndex_.end()) return Value();
    const Acc& a = accs_[it->second];
    switch (a.ref.fn) {
        case AggregateFn::Count:
            return Value::Integer(a.count);
        // With nothing added a sum is zero, while a minimum or maximum stays empty.
        case AggregateFn::Sum:
            return a.sum.IsEmpty() ? Value::Integer(0) : a.sum;
        case AggregateFn::Min:
            return a.min;
        case AggregateFn::Max:
            return a.max;
        case AggregateFn::Avg:
            return a.count ? ApplyOperator('/', a.sum.IsEmpty() ? Value::Integer(0) : a.sum,
                                           Value::Money(Currency::FromInt64(a.count)))
                           : Value::Integer(0);
    }
    return Value();
}

bool BandEngine::Run() {
    pageCount_ = 0;
    for (const ReportPage& page : layout_.pages) {
        // Pages of earlier layout pages have already gone to the sink when a later one fails to
        // compile.
        if (!Compile(page)) return false;
        RunPage(page);
    }
    return true;
}

void BandEngine::RunPage(const ReportPage& page) {
    setup_ = &page.setup;
    openRepeated_.clear();
    // Headers before the first row show the first row's fields.
    for (CBand* m : masters_) m->source->First();
    StartPage(true);
    for (CBand* m : masters_) RunData(*m, nullptr);
    for (CBand* b : columnFooters_) PrintBand(*b);
    for (CBand* b : summaries_) PrintBand(*b);
    EndPage();
}

// Prints the headers directly and not through `PrintBand`, whose page break would call back into
// here. The page number goes up and the page totals are cleared first, because the headers may
// show them.
void BandEngine::StartPage(bool first) {
    page_ = PageOut();
    page_.width = setup_->WidthPx();
    page_.height = setup_->HeightPx();
    ++pageCount_;
    ResetAccs(Reset::Page, nullptr);
    y_ = setup_->marginTop * kPxPerMm;
    double footers = 0;
    for (CBand* b : pageFooters_)
        if (!first || b->b->printOnFirstPage) footers += b->b->height;
    // On a page 1000 high with a bottom margin of 40 and footers of 60, bands may reach 900.
    // Footers count with their layout height, before it is known whether they are visible. On roll
    // paper the limit is out of reach, so no break happens.
    limit_ = setup_->rollPaper ? 1e12 : page_.height - setup_->marginBottom * kPxPerMm - footers;
    auto place = [this](CBand& b) {
        if (b.visible && !b.visible->Evaluate(*this).AsFlag()) return;
        y_ += Render(b, y_, &page_.boxes);
    };
    if (first)
        for (CBand* b : titles_) place(*b);
    for (CBand* b : pageHeaders_)
        if (!first || b->b->printOnFirstPage) place(*b);
    for (CBand* b : columnHeaders_) place(*b);
    if (!first)
        for (CBand* b : openRepeated_) place(*b);
    // Taken after the headers, repeated ones included, so that they do not count as content.
    contentTop_ = y_;
}

void BandEngine::CloseColumns() {
    if (!columnBand_) return;
    y_ += lineHeight_;
    columnBand_ = nullptr;
    column_ = 0;
    lineHeight_ = 0;
}

// Must come before `StartPage`, which raises the page number and clears the page totals that the
// footers still show. An unfinished line of columns is closed first, or a roll's footers would
// print over it.
void BandEngine::EndPage() {
    CloseColumns();
    const bool first = pageCount_ == 1;
    // Sheets pin their footers to the space reserved at the bottom; a roll puts them right below
    // the content and takes its height from where they end.
    double y = setup_->rollPaper ? y_ : limit_;
    for (CBand* b : pageFooters_) {
        if (first && !b->b->printOnFirstPage) continue;
        if (b->visible && !b->visible->Evaluate(*this).AsFlag()) continue;
        y += Render(*b, y, &page_.boxes);
    }
    if (setup_->rollPaper) page_.height = y + setup_->marginBottom * kPxPerMm;
    sink_(std::move(page_));
    page_ = PageOut();
}

void BandEngine::PrintBand(CBand& band, bool isData) {
    if (band.visible && !band.visible->Evaluate(*this).AsFlag()) return;
    if (&band != columnBand_) CloseColumns();
    const bool across = isData && band.b->columns > 1;
    double height = band.grows ? Render(band, y_, nullptr) : band.b->height;
    // A band moves on only when it does not fit and the page already holds content, so one taller
    // than a page leaves no empty page before it. With the limit at 900 and y_ at 880, a height of
    // 20 stays and 30 breaks. Cells after the first of a line do not break, since their line
    // already has its place. The 0.01 absorbs rounding.
    if (column_ == 0 && y_ + height > limit_ + 0.01 && y_ > contentTop_ + 0.01) {
        EndPage();
        StartPage(false);
    }
    // After the page break, so that the footer of the page just ended leaves this row out and the
    // new page's totals, cleared by `StartPage`, take it in. Before the final render, so that a
    // running total includes its own row.
    if (isData) Accumulate(band);
    if (!across) {
        y_ += Render(band, y_, &page_.boxes);
        return;
    }
    // The line's top stays at y_ until its last column is filled; right-to-left layouts
    // fill their columns from the right.
    const double dx = (layout_.rtl ? -1 : 1) * column_ * band.b->columnWidth;
    const double h = Render(band, y_, &page_.boxes, dx);
    lineHeight_ = std::max(lineHeight_, h);
    columnBand_ = &band;
    // With three columns 200 wide, cells are shifted by 0, 200 and 400 and the third closes the
    // line. A shorter line is closed by the next different band or by the end of the page.
    if (++column_ == band.b->columns) CloseColumns();
}

// `from` is the outermost group that changed; it and the groups inside it open anew, outer first.
// Each stores its new value and restarts its totals before its header prints.
void BandEngine::OpenGroups(CBand& master, size_t from) {
    openRepeated_.erase(std::remove_if(openRepeated_.begin(), openRepeated_.end(),
                                       [&](CBand* b) {
                                           for (size_t i = from; i < master.groupHeaders.size(); ++i)
                                               if (master.groupHeaders[i] == b) return true;
                                           return false;
                                       }),
                        openRepeated_.end());
    for (size_t i = from; i < master.groupHeaders.size(); ++i) {
        CBand& h = *master.groupHeaders[i];
        master.lastGroupValues[i] = h.condition->Evaluate(*this).ToText();
        ResetAccs(Reset::Group, &h);
        if (h.b->startNewPage && y_ > contentTop_ + 0.01) {
            EndPage();
            StartPage(false);
        }
        PrintBand(h);
        // Added only after printing: a page break inside `PrintBand` would otherwise show the
        // header twice, once as repeated and once as itself.
        if (h.b->repeatOnEveryPage) openRepeated_.push_back(&h);
    }
}

// Closes from the innermost group out to `downTo`. With two groups and `downTo` 0, i is 1 and then
// 0, which prints footers 0 and 1; with `downTo` 1 only footer 0 prints.
void BandEngine::CloseGroups(CBand& master, size_t downTo) {
    const size_t n = master.groupHeaders.size();
    for (size_t i = n; i-- > downTo;) {
        const size_t footer = n - 1 - i;
        if (footer < master.groupFooters.size()) PrintBand(*master.groupFooters[footer]);
        // A closed group's header no longer repeats, also not over an outer group's footer.
        std::erase(openRepeated_, master.groupHeaders[i]);
    }
}

// Walks a source, prints the band for each row and calls itself for the band's details, with this
// source as their master. The master must stay on its row while the details run, because their
// links and texts read it.
void BandEngine::RunData(CBand& band, const DataSource* master) {
    DataSource& src = *band.source;
    if (master) src.OpenForMaster(*master);
    const size_t groups = band.groupHeaders.size();
    bool any = false;
    band.line = 0;
    // Footers, and the headers repeated over them on a new page, print with the last row
    // printed of their own group, not with the row that opens the next group.
    size_t row = 0, printed = 0;
    auto closeGroups = [&](size_t downTo) {
        src.MoveTo(printed);
        CloseGroups(band, downTo);
        src.MoveTo(row);
    };
    // `row` counts skipped rows too, because it is a position for `MoveTo` and not a number of
    // printed lines.
    for (src.First(); !src.Eof(); src.Next(), ++row) {
        if (master) {
            bool linked = true;
            // A link reads "detail field=master field". All links must hold, and values are
            // compared as text; an entry without an equals sign is passed over.
            for (const std::string& link : band.b->links) {
                const size_t eq = link.find('=');
                if (eq == std::string::npos) continue;
                if (src.Field(TrimCopy(link.substr(0, eq))).ToText() !=
                    master->Field(TrimCopy(link.substr(eq + 1))).ToText())
                    linked = false;
            }
            if (!linked) continue;
        }
        // The outermost group whose value changed; `groups` means none. With a customer group
        // around a month group, a new month gives 1 and leaves the customer open, a new customer
        // gives 0, and so does the first printed row.
        size_t changed = groups;
        for (size_t i = 0; i < groups; ++i) {
            if (!any || band.groupHeaders[i]->condition->Evaluate(*this).ToText() != band.lastGroupValues[i]) {
                changed = i;
                break;
            }
        }
        // Closing comes before opening, since `OpenGroups` clears the totals that the old group's
        // footers still have to print.
        if (any && changed < groups) closeGroups(changed);
        if (changed < groups) OpenGroups(band, changed);
        if (band.b->startNewPage && any && y_ > contentTop_ + 0.01) {
            EndPage();
            StartPage(false);
        }
        any = true;
        printed = row;
        line_ = ++band.line;
        PrintBand(band, true);
        for (CBand* d : band.details) {
            RunData(*d, &src);
            // The detail left its own line number behind; the next detail and the group footers
            // need this band's number again.
            line_ = band.line;
        }
    }
    if (any) closeGroups(0);
    std::erase_if(openRepeated_, [&](CBand* h) {
        return std::find(band.groupHeaders.begin(), band.groupHeaders.end(), h) != band.groupHeaders.end();
    });
}

// Without `out` the boxes are thrown away and only the height is used, though the expressions are
// evaluated all the same. The height starts at the layout's and can only grow, through objects
// that reach below it.
double BandEngine::Render(CBand& band, double top, std::vector<Box>* out, double left) {
    std::vector<Box> scratch;
    std::vector<Box>& boxes = out ? *out : scratch;
    double bottom = top + band.b->height;
    for (const CObject& co : band.objects) RenderObject(co, top, left, boxes, bottom);
    return bottom - top;
}

void BandEngine::RenderObject(const CObject& co, double top, double left, std::vector<Box>& out, double& bottom) {
    const ReportObject& o = *co.o;
    if (co.visible && !co.visible->Evaluate(*this).AsFlag()) return;
    Box b;
    b.name = o.name;
    b.bounds = {o.bounds.left + left + setup_->marginLeft * kPxPerMm, o.bounds.top + top, o.bounds.width,
                o.bounds.height};
    if (co.indent) {
        const Value v = co.indent->Evaluate(*this);
        const double wanted = v.IsNumber() ? v.AsFloat() : 0;
        // An indent takes at most three quarters of the width: 90 wanted in a box 100 wide gives
        // 75 and leaves 25.
        const double by = wanted > 0 ? std::min(wanted, o.bounds.width * 0.75) : 0;  // NaN: none
        b.bounds.width -= by;
        // In right-to-left layouts the left edge stays, so the narrower width alone brings the
        // right edge in.
        if (!layout_.rtl) b.bounds.left += by;
    }
    b.rtl = o.rtl;
    b.align = o.align;
    b.valign = o.valign;
    b.font = o.font;
    b.wordWrap = o.wordWrap;
    b.color = o.color;
    b.fill = o.fill;
    b.lineWidth = o.lineWidth;
    b.borders = o.borders;
    b.format = o.format;
    switch (o.kind) {
        case ObjectKind::Text:
            b.text = co.text.Render(*this, o.format, arabic_, &b.value, &b.numberSpans);
            // The test for a figure comes first, so a number in a growing or wrapping box is still
            // fitted on one line.
            if (IsOneFigure(b))
                FitFigureOnOneLine(b);
            else if (o.grow && !b.text.empty())
                b.bounds.height = std::max(o.bounds.height, MeasureTextHeight(b));
            else if (b.wordWrap && MayWrap(b))
                FitWrappedTextInBox(b);
            break;
        case ObjectKind::Line:
            b.kind = BoxKind::Line;
            break;
        case ObjectKind::Frame:
            b.kind = BoxKind::Frame;
            break;
        case ObjectKind::Picture: {
            b.kind = BoxKind::Picture;
            const std::filesystem::path name = co.text.Render(*this, "", arabic_);
            if (name.empty()) return;
            // The name can come from report data, so it is held to the pictures folder: an
            // absolute path or a name with a ".." part is treated as missing.
            bool inside = name.is_relative();
            for (const auto& part : name) inside &= part != "..";
            const std::filesystem::path file = r_.PicturesFolder() / name;
            if (!inside || !std::filesystem::is_regular_file(file)) {
                r_.warnings_.push_back("Picture \"" + name.string() + "\" of " + o.name + " is missing");
                return;
            }
            b.text = file.string();
            break;
        }
        case ObjectKind::Barcode: {
            const std::string data = co.text.Render(*this, "", arabic_);
            // Printed text takes 1.6 times the type size away from the bars: at size 10, a height
            // of 60 leaves 44. The bars keep a height of at least 1 in a box too low for both.
            const double textHeight = o.showBarcodeText && o.symbology != Symbology::QrCode ? o.font.size * 1.6 : 0;
            BarcodeBars bars =
                MakeBarcode(o.symbology, data, o.bounds.width, std::max(1.0, o.bounds.height - textHeight));
            b.text = data;
            b.rtl = false;
            if (!bars.error.empty()) {
                // Data the symbology refuses prints as text, so the print still shows it.
                if (!data.empty())
                    r_.warnings_.push_back("Barcode " + o.name + " cannot encode \"" + data + "\": " + bars.error);
                b.kind = BoxKind::Text;
                b.align = HAlign::Center;
                break;
            }
            b.kind = BoxKind::Barcode;
            if (!o.showBarcodeText || o.symbology == Symbology::QrCode) b.text.clear();
            for (Rect& r : bars.bars)
                b.bars.push_back({b.bounds.left + r.left, b.bounds.top + r.top, r.width, r.height});
            break;
        }
    }
    bottom = std::max(bottom, b.bounds.Bottom());
    out.push_back(std::move(b));
}

namespace {
bool UsesTotalPages(const Layout& layout) {
    for (const ReportPage& page : layout.pages)
        for (const Band& band : page.bands)
            for (const ReportObject& o : band.objects)
                if (TextTemplate::Parse(o.text).UsesTotalPages()) return true;
    return false;
}
}  // namespace

// Serves both forms of `PrepareReport`: sends the pages of each copy to `sink` and turns standard
// exceptions into lastError_. Pages handed over before a failure stay with the caller.
bool Report::Lay(int copies, const PageSink& sink) {
    prepared_ = PreparedReport();
    lastError_.clear();
    warnings_.clear();
    if (!HasLayout()) {
        lastError_ = "The report has no layout";
        return false;
    }
    try {
        const Layout& layout = GetLayout();
        prepared_.language = layout.language;
        prepared_.rtl = layout.rtl;
        prepared_.title = layout.title;
        // "Page N of M": a first layout counts the pages, the second prints them.
        int totalPages = 0;
        if (UsesTotalPages(layout)) {
            // Needs a name: the engine keeps a reference to the sink, and a lambda passed directly
            // would become a temporary that is gone before `Run`.
            const PageSink count = [](PageOut&&) {};
            BandEngine first(*this, 0, count);
            if (!first.Run()) {
                lastError_ = first.Error();
                return false;
            }
            totalPages = first.PageCount();
        }
        for (int c = 0; c < copies; ++c) {
            // Drops the warnings of the counting pass or the previous copy, which this pass raises
            // again. The new engine starts its page numbers at 1 for each copy.
            warnings_.clear();
            BandEngine engine(*this, totalPages, sink);
            if (!engine.Run()) {
                lastError_ = engine.Error();
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        lastError_ = e.what();
        prepared_ = PreparedReport();
        return false;
    }
}

// Lays the report out once and duplicates the pages. They are gathered outside prepared_, which
// stays without pages when the layout fails.
bool Report::PrepareReport() {
    std::vector<PageOut> pages;
    if (!Lay(1, [&pages](PageOut&& page) { pages.push_back(std::move(page)); })) return false;
    prepared_.pages.reserve(pages.size() * size_t(copies_));
    // The last set is moved and only the others are copied: for 3 copies of 4 pages, 8 pages are
    // copied and 4 moved.
    for (int c = 1; c < copies_; ++c) prepared_.pages.insert(prepared_.pages.end(), pages.begin(), pages.end());
    prepared_.pages.insert(prepared_.pages.end(), std::make_move_iterator(pages.begin()),
                           std::make_move_iterator(pages.end()));
    return true;
}

// Lays out anew for each copy, since the pages are given away one by one and none is kept to
// duplicate.
bool Report::PrepareReport(const PageSink& sink) { return Lay(copies_, sink); }

}  // namespace tallyra::report
