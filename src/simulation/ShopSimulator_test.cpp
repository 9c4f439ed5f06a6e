// The shop simulator: a fixed budget of seeded days on both engines stays sound, a seed
// replays exactly, and each of the simulator's own checks fails when its rule is broken
// on purpose (rows written directly), so no check is one that can never fail.
#include "simulation/ShopSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>

#include "platform/rtl/DateTime.h"
#include "simulation/ShopWorld.h"

using namespace tallyra;
using namespace tallyra::simulation;

namespace {

class ShopSimulation : public ::testing::TestWithParam<EngineParam> {
protected:
    void SetUp() override {
        if (!tallyra::testing::TestDatabase::Available(GetParam())) GTEST_SKIP() << "engine not available";
    }
};

// The operations left out of the fixed budget because they meet a fault whose mend has
// not landed yet; each goes back in with its mend. TALLYRA_SIM_EXCLUDE (kinds separated by
// commas, "none" for none) replaces the list.
std::set<std::string> KnownFaults() {
    // A newly found fault is listed here, with why, until its mend lands.
    std::set<std::string> kinds;
    if (const char* env = std::getenv("TALLYRA_SIM_EXCLUDE")) {
        kinds.clear();
        std::stringstream s(env);
        for (std::string kind; std::getline(s, kind, ',');)
            if (!kind.empty() && kind != "none") kinds.insert(kind);
    }
    return kinds;
}

// A day of 90 steps, every audit and model check after each step; a failure prints its
// seed, step, check and shrunk steps.
void ExpectSeededDaySound(EngineParam engine, uint64_t seed) {
    const TDrawOptions options{KnownFaults()};
    const TSimulation sim = Simulate(engine, seed, 90, options);
    EXPECT_FALSE(sim.failure) << Report(engine, sim, options);
    EXPECT_EQ(sim.stats.steps, 90u);
}

// Whether a step of the run was described with every one of the parts.
bool Drawn(const TSimulation& sim, const std::vector<std::string>& parts) {
    return std::any_of(sim.described.begin(), sim.described.end(), [&](const std::string& line) {
        return std::all_of(parts.begin(), parts.end(),
                           [&](const std::string& p) { return line.find(p) != std::string::npos; });
    });
}

}  // namespace

// Four seeded days, each a test of its own so that the days run side by side.
TEST_P(ShopSimulation, SeededDayOneStaysSound) { ExpectSeededDaySound(GetParam(), 1); }
TEST_P(ShopSimulation, SeededDayTwoStaysSound) { ExpectSeededDaySound(GetParam(), 2); }
TEST_P(ShopSimulation, SeededDayThreeStaysSound) { ExpectSeededDaySound(GetParam(), 3); }
TEST_P(ShopSimulation, SeededDayFourStaysSound) { ExpectSeededDaySound(GetParam(), 4); }

// Every kind the simulator draws is taken by the shop in a fair share of its draws: one it
// nearly always refuses tests that refusal and none of what it would have done. A day drawing
// each kind in turn, eight times over, the checks after its last step: no kind is taken in
// fewer than one in ten of its draws. A failure prints each kind's draws and takings; the
// kind below the floor needs its inputs drawn from what the shop holds, or what it works on
// brought first (the needs in Operations.cpp).
TEST_P(ShopSimulation, EveryKindIsTakenInAFairShareOfItsDraws) {
    TDrawOptions options{KnownFaults()};
    // The assets at the edges of their rules and the converted invoice's lines are taken in
    // their share in their focused test. With them in, this day stays sound, but a locked
    // asset's edit is taken 0 of its 8 draws (and with that kind alone left out, the day's
    // order shifts and the race on an invoice is taken 0 of 8).
    for (const char* kind : {"asset-salvage-below-nothing", "asset-sale-before-last-move",
                             "asset-check-out-overlapping", "locked-asset-edit", "converted-invoice-line-edit"})
        options.excluded.insert(kind);
    options.evenly = true;
    options.checkLastOnly = true;
    int kinds = 0;
    for (const TOperationSpec& op : Operations()) kinds += options.Allows(op.kind) ? 1 : 0;
    const int rounds = 8;
    const TSimulation sim = Simulate(GetParam(), 1, kinds * rounds, options, false);
    EXPECT_FALSE(sim.failure) << Report(GetParam(), sim, options);
    EXPECT_EQ(BelowFloor(sim.stats, kAcceptanceFloor, rounds), std::vector<std::string>{}) << AcceptanceTable(sim.stats);
}

// The faults seeds found, each replayed by the steps it shrank to: every audit and check
// holds after each step, and the last step is taken or refused as the mend decided.
struct TFoundFault {
    const char* found;
    std::vector<TStep> steps;
    enum { Taken, Refused } last;
    std::optional<size_t> accepted{};
};

const std::vector<TFoundFault>& FoundFaults() {
    static const std::vector<TFoundFault> faults{
        // Seed 7: a draw dated before another that emptied the till's later month; the
        // back-dated draw is refused.
        {"a back-dated till draw leaves no later month below zero",
         {
             {"till-deposit",
              2,
              {2721121800u, 3817634900u, 619990149u, 2060383664u, 254860702u, 1650056232u, 2484997292u, 1460672093u}},
             {"till-draw",
              2,
              {2517517039u, 2040997184u, 567845651u, 2234016221u, 1055442528u, 3525884298u, 110242830u, 1706630855u}},
             {"till-draw",
              2,
              {2089744985u, 911821902u, 3554531127u, 3539553868u, 2785401103u, 3655625756u, 4128929312u, 2500259493u}},
         },
         TFoundFault::Refused,
         2},
        // Seed 1, each kind in turn: a card outlay of 1000 kept in cash (its mode not listed)
        // dated 1 March and a receipt of 10 dated 31 March, then a cash draw dated back into
        // November of what March closes at. 1 March holds 10 less than March's close; the
        // draw may take only what that day holds.
        {"a back-dated cash draw leaves no later day below zero",
         {
             {"offer-across-batches",
              1,
              {4115747559u, 1709353934u, 920604640u, 2144377950u, 2703915045u, 2118901436u, 2302144891u, 151176039u}},
             {"customer-receipt",
              0,
              {3031737808u, 1272272562u, 1335944870u, 1323043925u, 1271066908u, 1786039147u, 2104002305u, 2013985453u}},
             {"customer-outlay",
              0,
              {429762677u, 1107603981u, 1103606855u, 3581434228u, 2897199595u, 2739423286u, 3180666123u, 1803460353u}},
             {"back-dated-cash-draw",
              0,
              {589283198u, 1402092480u, 1402301757u, 1578685508u, 2686900781u, 2221591336u, 1793810401u, 2782949993u}},
         },
         TFoundFault::Taken},
        // Seed 107: a customer's receipt lowered after his sales took him past his limit
        // (its sales drawn again since cells of whole units keep what was typed before a
        // refused key: 250 paid 100, then 15 and 250 paid 1; the receipt of 100 lowered to 1).
        {"a lowered receipt keeps the customer within his limit",
         {
             {"receive",
              4,
              {2345195018u, 1228236046u, 3093570699u, 2090842786u, 642700397u, 600816901u, 1942584370u, 4057700004u}},
             {"sales-invoice",
              0,
              {343931958u, 1792548507u, 1631820051u, 590375237u, 3286108163u, 1390924533u, 1049945530u, 562637827u}},
             {"receive",
              1,
              {1585054295u, 1672045685u, 1694282639u, 431591796u, 1089690093u, 1041309306u, 2709912548u, 3810752752u}},
             {"receive",
              1,
              {509623577u, 2535695420u, 2531606170u, 269287066u, 196506980u, 3822523437u, 657045024u, 357682079u}},
             {"sales-invoice",
              1,
              {315224723u, 1154261729u, 3436679000u, 1986232876u, 1507716915u, 3874774287u, 2349483770u, 4224489770u}},
             {"sales-invoice",
              1,
              {1715676960u, 134064888u, 1717788620u, 3992480205u, 867265385u, 1765022866u, 1993280075u, 736860410u}},
             {"voucher-edit",
              4,
              {3411353658u, 255203232u, 3461781555u, 2026961405u, 3450817066u, 3456848200u, 672149136u, 2492992646u}},
         },
         TFoundFault::Refused},
        // Seed 5: a custody deposit of 3.3333 sent to a box of whole units. The box keeps
        // nothing of it; the clerk is told "Incorrect number." and nothing is saved.
        {"a custody deposit of fractions is refused with a message",
         {
             {"custody-deposit",
              5,
              {2830938123u, 2446290501u, 2705900172u, 2004717357u, 102549938u, 3096634001u, 1517610793u, 3866959458u}},
         },
         TFoundFault::Refused},
        // Seed 21: two removals from one asset periods apart. The second re-plans from the
        // value the first left, and the asset audit reads the rows between them from that
        // value; the model figures both re-plans itself. (The steps that once showed it were
        // drawn again when the removals came to be drawn on the asset's own days.)
        {"removals periods apart keep the schedule audited",
         {
            {"asset-entry", 5, {3150861975u, 1625698166u, 4204757934u, 3685878061u, 2343056496u, 519807300u, 702641360u, 2987100972u}},
            {"asset-entry", 5, {2801581819u, 4242783768u, 1763461795u, 2996643360u, 3907241188u, 1824022262u, 1800806214u, 3467597962u}},
            {"asset-removal", 5, {3986416317u, 3809961154u, 2569773157u, 1595100485u, 610874449u, 4055638909u, 3390761900u, 2382600474u}},
            {"asset-removal", 5, {4184900268u, 308369034u, 3616486922u, 3122093456u, 4207468950u, 143794204u, 2183534495u, 4189784743u}},
         },
         TFoundFault::Taken},
        // Seed 78: 0.0001 collected into the custody box, then a draw of 130 when the box
        // held 130.0001 on the draw's day. The whole part of the balance stands for all of
        // it, so the draw empties that day's box; the model had drawn 130 alone.
        {"a custody draw of the whole part of the box empties it",
         {
             {"custody-deposit",
              5,
              {29509901u, 2292756095u, 2034358460u, 2400592213u, 3143536745u, 1184983042u, 868822292u, 3350932669u}},
             {"custody-deposit",
              5,
              {356935339u, 1831608414u, 2152511571u, 3957676010u, 3673702277u, 288603066u, 2408689905u, 1028185671u}},
             {"custody-deposit",
              5,
              {3082520092u, 2332021674u, 2490541844u, 1614020504u, 2762120316u, 3003713097u, 58165368u, 4129242491u}},
             {"custody-deposit",
              5,
              {3159551230u, 2617508163u, 196909371u, 1283934920u, 4190337297u, 2581953773u, 29745986u, 3070164304u}},
             {"custody-outlay",
              5,
              {1201393918u, 4224518004u, 3045704996u, 2838666973u, 2545746405u, 1657695448u, 297304315u, 1135197765u}},
             {"custody-outlay",
              5,
              {2230470852u, 2207087892u, 4260796989u, 3511094867u, 1159398073u, 2965003627u, 1236336253u, 2844070896u}},
             {"custody-deposit",
              5,
              {4250932993u, 4160508518u, 2086288611u, 4229083760u, 1944892817u, 1489132993u, 518998574u, 993308678u}},
             {"custody-draw",
              5,
              {3194005071u, 2355581363u, 3214163731u, 1923991529u, 1553035037u, 3511671924u, 1969863727u, 174288097u}},
             {"custody-outlay",
              5,
              {2277574864u, 1965922461u, 1835761033u, 3778147618u, 3051966849u, 3574402925u, 1690142331u, 4023650290u}},
             {"custody-collect",
              5,
              {2448506040u, 229593373u, 1835605813u, 1187541471u, 855521380u, 45678074u, 4194204910u, 1923360355u}},
             {"custody-deposit",
              5,
              {1102330051u, 3950814204u, 1455703453u, 1509411374u, 247387070u, 2724897122u, 1369771417u, 3914644086u}},
             {"custody-draw",
              5,
              {188547933u, 3690100188u, 2649157345u, 2589783624u, 3499610394u, 3952704140u, 1490809458u, 3641717677u}},
             {"custody-deposit",
              5,
              {3121759951u, 1739192694u, 2265646763u, 1065072440u, 2794834049u, 3014728985u, 1705393407u, 2221089921u}},
             {"custody-draw",
              5,
              {501265234u, 4154194150u, 180989615u, 907743220u, 3419301546u, 80063803u, 1229283216u, 676715463u}},
         },
         TFoundFault::Taken},
        // Seed 5: a vendor outlay typed on its screen (not picked) on an invoice; the invoice's
        // next save took the raised paid amount for its own payment and paid it twice. The
        // outlay names the invoice's kind and the invoice is frozen: the save is refused with
        // a message (the step's line names the date it tried).
        {"a vendor outlay typed on its screen freezes its invoice",
         {
             {"purchase-invoice",
              0,
              {4172370048u, 2407678586u, 3158352189u, 1426472092u, 675255402u, 3777435086u, 2412707133u, 2827545018u}},
             {"vendor-outlay",
              4,
              {3491571688u, 3623762958u, 2330435274u, 3774227503u, 1582864178u, 3455194257u, 2504834112u, 2752737736u}},
             {"purchase-invoice-change",
              4,
              {131447924u, 3901905629u, 3679160408u, 94591276u, 4075564071u, 793459671u, 1568864378u, 1865326968u}},
         },
         TFoundFault::Taken},
        // Seeds 6 and 7: two clerks with the unpaid list open pay the same invoice's due, one
        // after the other; both payments were kept and the invoice was paid twice. The
        // second is refused, naming the invoice; the step still pays it once.
        {"a sales invoice paid from two unpaid lists is paid once",
         {
            {"purchase-invoice", 4, {2051053494u, 1028974889u, 2764821282u, 3043055470u, 2363581159u, 2298200510u, 3363927296u, 1512002320u}},
            {"sales-invoice", 0, {2111024251u, 150229338u, 1702120805u, 3374258252u, 2737951367u, 2537653765u, 3166124938u, 573680881u}},
            {"race-pay-unpaid", 0, {2745655609u, 553518978u, 1829331248u, 2823767612u, 2878072489u, 592299851u, 682789194u, 525048896u}},
         },
         TFoundFault::Taken},
        // Seed 3: a collector's count of an item an open booking holds: the shelf holds the
        // booked goods too, so the count adapts the store to what it counted less them.
        {"a collector's count of a booked item leaves the booking on the shelf",
         {
            {"return-on-terms", 1, {1705093342u, 1898619984u, 1976350825u, 1743278558u, 1172923002u, 3108519133u, 3707471619u, 4247263259u}},
            {"booking", 1, {408002698u, 1739123991u, 501858241u, 2122263440u, 3949751559u, 2315000357u, 3683631969u, 3790583673u}},
            {"collector-import", 1, {2059979079u, 475095764u, 2443635231u, 3123639403u, 1454963301u, 3905875673u, 2379144188u, 1386457425u}},
         },
         TFoundFault::Taken},
        {"a purchase invoice paid from two unpaid lists is paid once",
         {
            {"purchase-invoice", 0, {2682743656u, 780553139u, 1883896320u, 1020514649u, 3371282120u, 2986156611u, 1034499406u, 3416111144u}},
            {"race-pay-unpaid", 4, {3111850499u, 1645515759u, 855592235u, 1585361872u, 1333576222u, 3300311303u, 1573835797u, 2549093406u}},
         },
         TFoundFault::Taken},
        // Seed 4: kit A3 takes 1.5 of A1, then an offer of two lines of 0.0001 of A3 is
        // converted. Each line takes its own rounded share of A1 (0.0002), as a kit's line
        // does on every document: 0.0004 in all, not the 0.0003 the two lines' sum makes.
        {"each line of a kit converted from an offer takes its own share of a part",
         {
            {"kit-recipe-change", 1, {4270856842u, 1823069841u, 1840837442u, 721955064u, 203112374u, 1196736682u, 2262421292u, 2287027962u}},
            {"order-conversion", 0, {2351477495u, 3456728717u, 4009368811u, 1736554957u, 301207702u, 2321758473u, 4038565984u, 343460806u}},
            {"offer-conversion", 0, {2249893414u, 1915533054u, 3225483753u, 3882473102u, 521201128u, 2408248497u, 3997248155u, 1495265013u}},
         },
         TFoundFault::Taken},
        // Seed 8: 2 A4 sold on terms at 3.3333 less the class's 5 % charge 6.3333 (the percent
        // of the goods, rounded once); the return of both credits that, its last unit taking
        // the ten-thousandth each unit's cut value left. The check every save runs as it commits
        // reckoned the line at 2 x (3.3333 - 0.1667) and refused the return.
        {"a return of every unit of a line discounted by a percent credits what it charged",
         {
            {"web-delivery", 0, {2584525539u, 93432630u, 3545908604u, 3768535169u, 12702612u, 1800170316u, 2392832784u, 3603723449u}},
            {"sales-return-change", 0, {579815392u, 750453652u, 322450161u, 2916008922u, 3847247196u, 440196134u, 1091774390u, 1190612002u}},
            {"pack-sale", 0, {2634998127u, 4104169568u, 2984911191u, 3773952615u, 2994285063u, 2137198748u, 4032926849u, 1955316353u}},
            {"return-on-terms", 1, {3195915197u, 2953214597u, 681254781u, 317117581u, 2086967438u, 3471855365u, 2431714289u, 631907577u}},
         },
         TFoundFault::Taken},
        // Seed 2, living through the days: an offer converted on the 10th whose goods only a
        // receipt dated the 30th brings; on PostgreSQL the shortfall is found with the commit
        // and was shown as the program's log message, where it names the item and the day.
        {"an offer converted before the receipt its goods rest on is refused, saying why",
         {
            {"sales-invoice-change", 1, {3366483264u, 3974206683u, 1086212966u, 583625172u, 964394775u, 427994930u, 94866115u, 2945672695u}, 20241104},
            {"offer-conversion", 1, {3074872385u, 3064672473u, 3384241465u, 3644935799u, 2361234388u, 2593947715u, 2661516996u, 1831755736u}, 20241110},
         },
         TFoundFault::Refused},
        // Seed 8, living through the days: a till deposit dated a month on is not in the till
        // today; a draw today of what the till holds finds nothing to take, and the one unit
        // of money drawn past that is rightly refused.
        {"a till's deposit dated later is not in it today",
         {
            {"edge-till-draw", 2, {3703632744u, 3693852328u, 865446626u, 2751502556u, 1323530347u, 1988892101u, 3541861647u, 2473616619u}, 20241104},
         },
         TFoundFault::Refused},
        // Seed 5, living through the days: a web order of A1 made on 19 December and turned
        // into an invoice on 8 February, then a count dated 1 January of what the shelf held
        // that day: the ordered goods once, as the order held them aside and the invoice took
        // them later (the model had counted them twice, aside and on the shelf).
        {"a count dated back finds an order converted after its day on the shelf once",
         {
            {"booking-change", 0, {368151918u, 268387871u, 3925702753u, 203030946u, 2506273144u, 651619308u, 1262213908u, 2790189256u}, 20241116},
            {"web-order", 6, {3491571688u, 3623762958u, 2330435274u, 3774227503u, 1582864178u, 3455194257u, 2504834112u, 2752737736u}, 20241219},
            {"booking-change", 0, {1554839121u, 3824143532u, 3183888029u, 4004395612u, 168566133u, 3404185408u, 4013445419u, 211723839u}, 20250208},
            {"stocktake", 0, {3189250719u, 1493038092u, 1816347254u, 1216258270u, 3063072670u, 2549156947u, 2750265629u, 2309024660u}, 20250305},
         },
         TFoundFault::Taken},
        // Seed 2, living through the days: the credit invoices' screen left on a new invoice
        // of the cash customer without lines, a customer's outlay of 250 paid against that
        // invoice, then the screen used again to delete another invoice. The empty invoice
        // the outlay names stays; dropped, the outlay named no invoice and the money the
        // model follows through the invoices' amounts was 250 off.
        {"an invoice without lines that an outlay settles stays when its screen moves on",
         {
            {"firm-settings", 0, {3805548966u, 2679635821u, 1625742362u, 391615215u, 3300869777u, 1718664742u, 1164062710u, 3597284550u}, 20241104},
            {"web-delivery", 0, {1994981163u, 1877073854u, 3335348379u, 1406189423u, 2010402075u, 552668561u, 1574538884u, 754252842u}, 20241105},
            {"transfer-change", 1, {4213761545u, 1452304935u, 1615417788u, 2523855826u, 2924024261u, 2278648142u, 3371071639u, 4265193174u}, 20241105},
            {"cash-sales-invoice", 1, {425317048u, 4220438500u, 999201490u, 4052716399u, 3488450661u, 589476667u, 2055395640u, 31409551u}, 20241110},
            {"offer-conversion", 1, {266165373u, 1491935971u, 2786774269u, 3431577128u, 2849919060u, 1729077244u, 1179694464u, 1485703995u}, 20241117},
            {"purchase-invoice", 0, {696827873u, 2487780021u, 1961753275u, 2600357365u, 584257928u, 3619370587u, 2848509016u, 3606209201u}, 20241202},
            {"sales-invoice-change", 1, {1475766525u, 4156500745u, 3152072901u, 713519064u, 3758899139u, 2531223162u, 2537150200u, 1755745754u}, 20241211},
            {"web-delivery", 0, {3825150355u, 3833316476u, 3061870245u, 3900242077u, 3920208802u, 4265164280u, 590928812u, 4134151437u}, 20241212},
            {"sales-offer", 0, {4287824513u, 844106812u, 1825919920u, 3852447390u, 3165479338u, 33370563u, 388656727u, 4287973116u}, 20241215},
            {"cash-paid-after-return", 0, {1751628783u, 1655935660u, 1390045653u, 1430940907u, 1927605501u, 2782591330u, 187902614u, 316728637u}, 20241223},
            {"race-convert-booking", 0, {244610011u, 2183113783u, 307617811u, 2469342923u, 3928349650u, 3653209667u, 1037740002u, 3709683513u}, 20250115},
            {"converted-invoice-delete", 0, {3111959218u, 2748402189u, 617649752u, 3870813651u, 1435046465u, 1374633706u, 1423629082u, 1151144672u}, 20250115},
            {"customer-outlay", 0, {3664111724u, 3125259608u, 3548039595u, 1884230786u, 418974340u, 3292145652u, 4271347778u, 3264590607u}, 20250120},
            {"converted-invoice-delete", 0, {2982162943u, 1519041861u, 3185219038u, 3661236049u, 2221420208u, 3128270189u, 47965188u, 1217399208u}, 20250218},
         },
         TFoundFault::Taken},
        // Seed 2, living through the days: a return of a unit at 0.0001 with an extra cost of 1
        // saved while the firm rounded no totals, then saved again, unchanged, once totals are
        // rounded to whole units; it keeps crediting the 1.0001 it was saved with.
        {"a return saved again unchanged after the firm's rounding changed keeps what it credits",
         {
            {"offer-across-batches", 1, {2388285047u, 2898813099u, 1737564220u, 1456235589u, 4145068826u, 1342497193u, 3217595878u, 3018482357u}, 20241109},
            {"sales-return-change", 1, {2901964398u, 3833532700u, 1861627830u, 1037244400u, 2470561550u, 1611316621u, 134753293u, 3707963845u}, 20241110},
            {"firm-settings", 0, {3689835603u, 2282668653u, 847015105u, 685882744u, 3493875273u, 3503029725u, 3700768486u, 135752231u}, 20241117},
            {"sales-return-change", 1, {3848219358u, 175939658u, 2609830361u, 659175926u, 3396118429u, 3553343185u, 497874642u, 2003801848u}, 20250103},
         },
         TFoundFault::Taken},
        // Seed 2, living through the days: totals rounded to whole units, then a line of one
        // A1 at 500.0001 to customer 1 with 500 of credit left. The line's gross passes the
        // limit though the invoice's total would round to 500: the line is refused.
        {"a line whose gross passes the credit left is refused though its rounded total would not",
         {
            {"web-tax-change", 6, {3882009357u, 4166299491u, 1888866035u, 2304008501u, 4109911789u, 979113020u, 1384352623u, 2437879573u}, 20250504},
            {"firm-settings", 0, {1506562106u, 391473603u, 881626354u, 2759126688u, 1141071097u, 3414681729u, 1665526110u, 3243609860u}, 20250506},
            {"edge-sale", 0, {2684092828u, 2700690267u, 3348294993u, 3185075308u, 3802284758u, 1603957069u, 688774445u, 1418332601u}, 20250520},
         },
         TFoundFault::Refused},
        // Seed 3, living through the days: a credit invoice of 47.5003 saved while the firm
        // rounded no totals, then moved to another day once totals are rounded to whole
        // units; it keeps charging its customer the 47.5003 it was saved with.
        {"an invoice re-dated after the firm's rounding changed keeps what it charges",
         {
            {"sales-invoice-change", 0, {1373523935u, 2479799302u, 2902918474u, 3437142764u, 836574727u, 1427958092u, 722930857u, 286848209u}, 20241107},
            {"sales-invoice-change", 0, {2599810126u, 1304156157u, 1948403122u, 2014293087u, 2605527652u, 3230937326u, 2609613769u, 2571717868u}, 20241108},
            {"firm-settings", 0, {3930172886u, 2668304702u, 3329518027u, 3776275992u, 1968424026u, 3142636990u, 1023835979u, 3879537860u}, 20241125},
            {"sales-invoice-change", 0, {1440037956u, 1210676688u, 4147517409u, 2563481984u, 3683179487u, 427560098u, 1399273960u, 1756732237u}, 20250327},
         },
         TFoundFault::Taken},
        // Seed 16: totals rounded to whole units, then a cash sale of one A4 at 7.5 (the cash
        // customer's invoices are not rounded) whose unit is given back before it is paid.
        // The return credits the 7.5 the sale took, not the 8 rounding would make of it, and
        // the payment, with nothing left to pay, is rightly refused.
        {"the whole of an unrounded cash sale given back credits what it took",
         {
            {"receive", 0, {719352980u, 212708252u, 3164697032u, 1536272614u, 961250354u, 1463150945u, 1467860643u, 3803753018u}, 20241204},
            {"firm-settings", 4, {1073985398u, 454000709u, 1440342535u, 2609615643u, 282709610u, 1638330622u, 3718331123u, 2207102039u}, 20241204},
            {"cash-paid-after-return", 0, {934645716u, 1743126320u, 792754002u, 1411963950u, 1260867072u, 727389471u, 673995295u, 180324612u}, 20250205},
         },
         TFoundFault::Refused},
        // Seed 1: a purchase return of one A2 saved while the firm rounded no totals, then
        // moved to another day once totals are rounded to whole units; it keeps what it was
        // saved with, in its new month (the model had rounded it afresh).
        {"a return re-dated after the firm's rounding changed keeps what it credits",
         {
            {"purchase-return", 4, {2365610483u, 3130336973u, 60239813u, 1931880989u, 787050409u, 243619168u, 824216724u, 52619370u}, 20241104},
            {"firm-settings", 0, {1026360218u, 3765298947u, 2248542322u, 756575023u, 4232896713u, 1678581801u, 75751008u, 3071239861u}, 20250208},
            {"purchase-return-change", 4, {719077194u, 1104560658u, 851158166u, 4072807417u, 2034856413u, 223656068u, 2906444710u, 4152862915u}, 20250607},
         },
         TFoundFault::Taken},
    };
    return faults;
}

TEST_P(ShopSimulation, FoundFaultsStayMended) {
    const TDrawOptions options{};
    for (const TFoundFault& fault : FoundFaults()) {
        SCOPED_TRACE(fault.found);
        const TSimulation sim = RunSteps(GetParam(), fault.steps, options);
        EXPECT_FALSE(sim.failure) << Report(GetParam(), sim, options);
        ASSERT_EQ(sim.described.size(), fault.steps.size());
        // The last step's own outcome, past what its needs brought first.
        const std::string& last = sim.described.back();
        const size_t own = last.rfind("; then ");
        const bool refused = last.find("refused", own == std::string::npos ? 0 : own) != std::string::npos;
        EXPECT_EQ(refused, fault.last == TFoundFault::Refused) << sim.described.back();
        if (fault.accepted) {
            EXPECT_EQ(sim.stats.accepted, *fault.accepted);
        }
    }
}

TEST_P(ShopSimulation, ASeedReplaysExactly) {
    const std::vector<TStep> steps = DrawSteps(7, 25);
    ASSERT_EQ(steps, DrawSteps(7, 25));
    EXPECT_NE(steps, DrawSteps(8, 25));
    const TSimulation first = RunSteps(GetParam(), steps), second = RunSteps(GetParam(), steps);
    EXPECT_EQ(first.described, second.described);
    EXPECT_EQ(first.stats.accepted, second.stats.accepted);
    // An excluded kind is never drawn.
    for (const TStep& s : DrawSteps(7, 200, {{"receive", "till-sale"}}))
        EXPECT_TRUE(s.kind != "receive" && s.kind != "till-sale") << s.kind;
}

// A run lives through the shop's days: today moves forward every few steps, never back,
// across month ends and a year end within 500 steps; while a step runs the shop's clock
// stands on its day and the dates users type lie around it, after it among them; after the
// run the machine's day comes back.
TEST(ShopSimulationDays, ARunLivesThroughMonthAndYearEnds) {
    const std::vector<TStep> steps = DrawSteps(3, 500);
    for (const TStep& step : DrawSteps(3, 50, {{"lived-days"}})) EXPECT_EQ(step.day, 0);
    std::set<int32_t> months;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(steps[i].day, steps[i - 1].day);
        }
        months.insert(steps[i].day / 100);
    }
    EXPECT_EQ(steps.front().day / 100, 202411);
    EXPECT_GE(months.size(), 4u);
    EXPECT_TRUE(months.count(202412) && months.count(202501)) << "no year end crossed";
    EXPECT_EQ(DrawSteps(3, 500), steps);
    const TDateTime machine = Today();
    {
        TLivedDay lived(20241231);
        EXPECT_EQ(Today(), *EncodeDate(2024, 12, 31));
        EXPECT_EQ(ModelToday(), 20241231);
        const std::vector<int32_t>& dates = DrawnDates();
        EXPECT_TRUE(std::count(dates.begin(), dates.end(), 20241231)) << "today not drawn";
        EXPECT_TRUE(std::count_if(dates.begin(), dates.end(), [](int32_t d) { return d > 20250101; }))
            << "no day after today drawn";
        EXPECT_TRUE(std::count_if(dates.begin(), dates.end(), [](int32_t d) { return d < 20241201; }))
            << "no earlier month drawn";
        lived.MoveTo(20250101);
        EXPECT_EQ(Today(), *EncodeDate(2025, 1, 1));
        EXPECT_LT(DrawnDates().front(), 20241201);
    }
    EXPECT_EQ(Today(), machine);
}

// Each own check, broken on purpose by rows written directly, names itself.
TEST_P(ShopSimulation, EveryModelCheckCatchesItsRuleBroken) {
    TShop shop(GetParam());
    db::Connection& db = shop.Db();
    TModel& model = shop.Model();
    model.allowedStores = {1};
    model.documentsBefore = DocumentsPerStore(db);
    model.money = EngineMoney(db);
    const auto breaches = [&](const char* name) {
        for (const TModelCheck& c : ModelChecks())
            if (std::string(c.name) == name) return c.check(db, model);
        ADD_FAILURE() << "no check " << name;
        return std::vector<std::string>{};
    };
    for (const TModelCheck& c : ModelChecks()) EXPECT_TRUE(c.check(db, model).empty()) << c.name << " on a new shop";

    struct TCase {
        const char* check;
        std::vector<std::string> sql;
    };
    const std::vector<TCase> cases{
        {"stock-model",
         {"Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) Values (1, "
          "'A1', 0, 0, 2.5, 0, 0)"}},
        {"booking-model", {"Update Items_stock Set Qty_book = 1 Where Store_id = 1 And Item_id = 'A1'"}},
        {"store-rights",
         {"Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (2, 1, 1, 20250101)"}},
        {"gregorian-dates",
         {"Insert Into Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) "
          "Values (1, 'A1', 1445, 9, 0, 1, 0, 1)"}},
        {"boxes-covered",
         {"Insert Into Cash_ledger (Year_id, Month_id, Start_debits, Start_credits, Trans_debits, Trans_credits, "
          "End_debits, End_credits) Values (2031, 1, 0, 0, 0, 30, 0, 30)"}},
        {"returns-within-sale",
         {"Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost) Values (1, 7, 90, 20250101, "
          "10)",
          "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Serial_id, Deleted) Values (1, "
          "8, 91, 20250101, 30, 90, 0)"}},
        {"credit-limit", {"Update Customers Set Debits = 900, Credits = 0 Where Cust_id = 1"}},
        {"purchase-paid",
         {"Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, Net_cost, Amount, Deleted) "
          "Values (1, 5, 90, 20250101, 3, 10, 4, 0)"}},
        {"race-refused", {}},
        // A customer's balance moved by no voucher.
        {"money-model", {"Update Customers Set Credits = 3 Where Cust_id = 3"}},
        // A sales invoice whose header charges 12 for one line of 2 at 5.
        {"document-arithmetic",
         {"Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Items_cost, Net_cost, Deleted) "
          "Values (1, 7, 95, 20250101, 1, 12, 12, 0)",
          "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Trans_date, Item_id, Unit_id, Unit_qty, Qty, "
          "Qty_out, Price, Disc_a, Deleted) Values (1, 7, 95, 1, 20250101, 'A2', 1, 1, 2, 2, 5, 0, 0)"}},
        {"sound-taken", {}},
        {"offered-figures", {}},
        {"sold-terms", {}},
        {"shown-as-modelled", {}},
        // A surplus of 2 counted, taken out as a shortage of -2.
        {"adaptation-lines",
         {"Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Trans_date, Item_id, Unit_id, Unit_qty, Qty, "
          "Qty_in, Qty_out, Deleted) Values (1, 3, 1, 1, 20250101, 'A1', 1, 1, -2, 0, -2, 0)"}},
        {"rules-kept", {}},
        // A month of custodian 7's ledger that no voucher moved.
        {"custody-ledger-months",
         {"Insert Into cCust_ledger (Cust_id, Year_id, Month_id, Start_debits, Start_credits, Trans_debits, "
          "Trans_credits, End_debits, End_credits) Values (7, 2025, 1, 0, 0, 30, 0, 30, 0)"}},
        // A double declining balance asset stored with straight-line periods.
        {"asset-schedules",
         {"Insert Into Assets (Asset_id, Asset_name, Location_id, Qty, Value_start, Value_salvage, Life_count, "
          "Life_unit, Dep_method, Dep_percent, Dep_date, Status_id, Locked) Values (1, 'Van', 1, 1, 1000, 0, 3, 3, 2, "
          "0, 20250101, 0, 0)",
          "Insert Into Trans_1 (Asset_id, Trans_id, Trans_date, Amount, Total, Cur_Val, Posted) Values (1, 1, "
          "20260101, 333.3333, 333.3333, 666.6667, 0), (1, 2, 20270101, 333.3333, 666.6666, 333.3334, 0), (1, 3, "
          "20280101, 333.3334, 1000, 0, 0)"}},
        // Goods the model received in January booked in February.
        {"stock-months",
         {"Insert Into Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) "
          "Values (1, 'A2', 2025, 2, 0, 4, 0, 4)"}},
        // An invoice moved to February whose line kept its January date.
        {"line-dates",
         {"Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Deleted) Values (1, 1, 96, 20250201, 0)",
          "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Trans_date, Item_id, Unit_id, Unit_qty, Qty, "
          "Qty_in, Qty_out, Deleted) Values (1, 1, 96, 1, 20250101, 'A2', 1, 1, 4, 4, 0, 0)"}},
    };
    model.assets[1] = SavedAsset({.qty = Currency(1), .start = Currency(1000), .salvage = Currency(), .percent = {},
                                  .life = 3, .unit = 3, .method = 2, .purchase = 20250101, .depDate = 20250101},
                                 nullptr);
    model.stockMonths[{1, "A2", 202501}] = Currency(4);
    model.raisesDebt = true;
    model.adaptations[{1, 1}] = {"A1", Currency(2), Currency()};
    model.rulesBroken.push_back("an outlay of 0.5 was taken from a box holding 0.5");
    model.raceBreaches.push_back("booking 1 of store 1 became 2 invoices");
    model.soundRefused.push_back("a deposit of 10 into the custody box was refused");
    model.offeredWrong.push_back("invoice 1 listed as due 5, its own figures leave 4");
    model.termBreaches.push_back("invoice 1 of store 1 row 1 of A4: its tax should be 0.2, the shop says 0");
    model.shownWrong.push_back("a label priced A2 at 3, the price list says 2");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.check);
        for (const std::string& sql : c.sql) db.Execute(sql);
        EXPECT_FALSE(breaches(c.check).empty());
    }
    // Every check has its case.
    EXPECT_EQ(cases.size(), ModelChecks().size());
}

// Each report check, broken on purpose by rows written directly under the report or the
// balance it is compared with, names itself; on a new shop every one is sound.
TEST_P(ShopSimulation, EveryReportCheckCatchesItsRuleBroken) {
    TShop shop(GetParam());
    db::Connection& db = shop.Db();
    const auto breaches = [&](const char* name) {
        for (const TReportCheck& c : ReportChecks())
            if (std::string(c.name) == name) return c.check(shop);
        ADD_FAILURE() << "no check " << name;
        return std::vector<std::string>{};
    };
    // The seeded cash box's month, and a step that moved customer 1 and vendor 3 in it.
    TModel& model = shop.Model();
    model.months[202411].cashBox = Currency(5000);
    model.stepMonths[202411].customers[1] = Currency();
    model.stepMonths[202411].vendors[3] = Currency();
    // A step that moved nothing in the custody box on a day.
    model.custodyByDate[20241120] = Currency();
    model.custodyStep = true;
    // A step that moved the day of the seeded deposit of 5000 (1 November 2024).
    model.dayVouchers[{3, 1}] = {20241101, Currency(), Currency(5000), true};
    model.dayBookDays.insert(20241101);
    for (const TReportCheck& c : ReportChecks()) EXPECT_TRUE(c.check(shop).empty()) << c.name << " on a new shop";
    struct TCase {
        const char* check;
        std::string sql;
    };
    const std::vector<TCase> cases{
        // A balance moved without a document: the statement no longer closes at it.
        {"customer-statements", "Update Customers Set Debits = 7 Where Cust_id = 1"},
        {"vendor-statements", "Update Vendors Set Credits = 7 Where Vendor_id = 3"},
        // A ledger month without vouchers: the box's books disagree with it.
        {"cash-book",
         "Insert Into Cash_ledger (Year_id, Month_id, Start_debits, Start_credits, Trans_debits, Trans_credits, "
         "End_debits, End_credits) Values (2031, 1, 0, 0, 30, 0, 30, 0)"},
        {"till-cash-books",
         "Insert Into POS_Cash_ledger (Year_id, Month_id, POS_id, Start_debits, Start_credits, Trans_debits, "
         "Trans_credits, End_debits, End_credits) Values (2031, 1, 1, 0, 0, 30, 0, 30, 0)"},
        // Stock nobody received, and stock booked by nobody.
        {"stock-report",
         "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) Values (2, 'A2', "
         "0, 0, 2.5, 0, 1)"},
        // A cheque received from customer 1 in the month that no step moved him by.
        {"statement-months",
         "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Credits, Debits, Pay_mode, Deleted, Posted) "
         "Values (0, 90, 20241120, 1, 30, 0, 1, 0, 0)"},
        // Cash put into the box in the month the model moved it by its seed alone.
        {"cash-book-months",
         "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Debits, Pay_mode, Deleted, Posted) Values "
         "(3, 91, 20241120, 30, 0, 0, 0, 0)"},
        // Cash put into the custody box on that day by no voucher the model knows.
        {"custody-cash-book",
         "Insert Into cVouchers (Voucher_type, Voucher_id, Voucher_date, Debits, Credits, Pay_method, User_id, "
         "Deleted) Values (3, 90, 20241120, 0, 30, 0, 7, 0)"},
        // The seeded deposit moved to the next day behind the model's back.
        {"day-book", "Update Vouchers Set Trans_date = Trans_date + 1 Where Trans_type = 3 And Trans_id = 1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.check);
        db.Execute(c.sql);
        EXPECT_FALSE(breaches(c.check).empty());
    }
    EXPECT_EQ(cases.size(), ReportChecks().size());
}

// The web shop and two users at once: a day of the customer's orders and cancellations,
// the staff's handling, and the races on one web order and one booking stays sound, and
// each kind was taken by the shop at least once.
TEST_P(ShopSimulation, WebOrdersAndRacesStaySound) {
    TDrawOptions options{KnownFaults()};
    const std::set<std::string> kept{"receive",
                                     "booking",
                                     "web-order",
                                     "web-cancel",
                                     "web-delivery",
                                     "race-web-order",
                                     "race-convert-booking",
                                     "race-last-units",
                                     "till-sale"};
    for (const TOperationSpec& op : Operations())
        if (!kept.count(op.kind)) options.excluded.insert(op.kind);
    const TSimulation sim = Simulate(GetParam(), 11, 70, options);
    EXPECT_FALSE(sim.failure) << Report(GetParam(), sim, options);
    for (const std::string& kind : kept) EXPECT_GT(sim.stats.taken.count(kind), 0u) << kind << " never taken";
}

// The shop's tax saved in another session while the customer's cart is open, among her
// orders, her cancellations, the item pages and the staff's handling: every order is booked
// at what her cart showed when she pressed "Make Order", by the model's own arithmetic.
TEST_P(ShopSimulation, WebOrdersAcrossTaxChangesStaySound) {
    TDrawOptions options{KnownFaults()};
    const std::set<std::string> kept{"receive",      "web-order",      "web-tax-change",  "web-cancel",
                                     "web-delivery", "race-web-order", "race-last-units", "web-item-page"};
    for (const TOperationSpec& op : Operations())
        if (!kept.count(op.kind)) options.excluded.insert(op.kind);
    // On one day: receipts dated after it would leave these few steps little to sell.
    options.excluded.insert("lived-days");
    const TSimulation sim = Simulate(GetParam(), 6, 60, options);
    EXPECT_FALSE(sim.failure) << Report(GetParam(), sim, options);
    for (const std::string& kind : kept) EXPECT_GT(sim.stats.taken.count(kind), 0u) << kind << " never taken";
}

// Other sessions under an open screen, and a program killed halfway through a save: a party
// chosen on a new document deleted before the save (refused, nothing written) or after the
// header named it (the deletion refused), the tax or a list price saved while a sale is open,
// a receiving line's save killed inside its unit or left to end. Every check holds after each
// step, and the day reaches each of these shapes.
TEST_P(ShopSimulation, ChangesUnderOpenScreensAndKillsStaySound) {
    TDrawOptions options{KnownFaults()};
    const std::set<std::string> kept{"receive", "sale-on-terms", "till-sale-at-list-price", "deleted-under-form",
                                     "setting-changed-under-form", "kill-mid-save"};
    for (const TOperationSpec& op : Operations())
        if (!kept.count(op.kind)) options.excluded.insert(op.kind);
    const TSimulation sim = Simulate(GetParam(), 8, 60, options);
    EXPECT_FALSE(sim.failure) << Report(GetParam(), sim, options);
    const auto drawn = [&](const std::string& part) {
        return std::any_of(sim.described.begin(), sim.described.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    for (const char* shape : {"deleted meanwhile by another user; then its save refused",
                              "its deletion by another user refused", "% by another user meanwhile",
                              " while ali reprices", "killed while its line was saved",
                              "its line saved before the kill point"})
        EXPECT_TRUE(drawn(shape)) << "never reached: " << shape;
}

// Offers of kits and cartons (A7's across its batches) converted, and invoices made from
// offers and bookings deleted, their sources then converted anew: every check holds, and the
// day draws each of these at least once.
TEST_P(ShopSimulation, ConversionsAndTheirDeletionsStaySound) {
    TDrawOptions options{KnownFaults()};
    const std::set<std::string> kept{
        "receive",        "sales-offer",          "offer-conversion",         "booking",
        "booking-change", "offer-across-batches", "converted-invoice-delete", "sales-invoice-change"};
    for (const TOperationSpec& op : Operations())
        if (!kept.count(op.kind)) options.excluded.insert(op.kind);
    // On one day: receipts dated after it would leave these few steps little to sell.
    options.excluded.insert("lived-days");
    const TSimulation sim = Simulate(GetParam(), 11, 90, options);
    EXPECT_FALSE(sim.failure) << Report(GetParam(), sim, options);
    const auto drawn = [&](const std::vector<std::string>& parts) { return Drawn(sim, parts); };
    EXPECT_TRUE(drawn({" A3", " converted"})) << "no kit converted";
    EXPECT_TRUE(drawn({"A7 (unit 2 of 12)", " converted"})) << "no carton converted across batches";
    EXPECT_TRUE(drawn({"deletes invoice", ": deleted, then converts it again"})) << "no source converted anew";
}

// An item's "Allow sell" turned over by a manager while a credit invoice, a till sale or the
// web cart holds it, and a clerk's Add right taken while his voucher is open: every check
// holds after each step, and the day reaches each side of both rules.
TEST_P(ShopSimulation, ItemFlagsAndRightsChangedUnderOpenScreensStaySound) {
    TDrawOptions options;
    const std::set<std::string> kept{"receive", "web-order", "allow-sell-changed-under-sale", "right-taken-under-form"};
    for (const TOperationSpec& op : Operations())
        if (!kept.count(op.kind)) options.excluded.insert(op.kind);
    const TSimulation sim = Simulate(GetParam(), 5, 80, options);
    EXPECT_FALSE(sim.failure) << Report(GetParam(), sim, options);
    const auto drawn = [&](const std::vector<std::string>& parts) { return Drawn(sim, parts); };
    EXPECT_TRUE(drawn({"on credit: the manager takes A1 off sale meanwhile; 1 A1 refused"})) << "no line refused";
    EXPECT_TRUE(drawn({"at till", "puts A2 on sale meanwhile; 1 A2 taken"})) << "no line taken";
    EXPECT_TRUE(drawn({"orders on the web", "off sale;", "shown afresh"})) << "no cart line taken out";
    EXPECT_TRUE(drawn({"Add right on Stock_In taken meanwhile; header refused"})) << "no header refused";
    EXPECT_TRUE(drawn({"Add right on Stock_In taken meanwhile;", "taken; the next line refused as it opens"}))
        << "no next line refused";
    EXPECT_TRUE(drawn({"Add right on Pos_Invoice taken meanwhile;", "the next line taken"})) << "no line taken";
}

// A line saved after another user changed, deleted or left alone the row it read, and a
// line saved after another user changed or deleted the unit it chose: every check holds, and
// the day reaches both answers of each.
TEST_P(ShopSimulation, RowsChangedUnderOpenLinesStaySound) {
    TDrawOptions options;
    const std::set<std::string> kept{"receive", "line-changed-under-form", "unit-changed-under-line"};
    for (const TOperationSpec& op : Operations())
        if (!kept.count(op.kind)) options.excluded.insert(op.kind);
    // Ninety steps: the other user's four changes are drawn unevenly (the sound one half the
    // time), and each must come up.
    const TSimulation sim = Simulate(GetParam(), 13, 90, options);
    EXPECT_FALSE(sim.failure) << Report(GetParam(), sim, options);
    const auto drawn = [&](const std::vector<std::string>& parts) { return Drawn(sim, parts); };
    const std::vector<std::vector<std::string>> shapes{
        {"retypes its other line; then his line saved"},
        {"retypes the same line; then his line refused"},
        {"deletes the line; then his line refused"},
        {"deletes the voucher; then his line refused"},
        {"its factor retyped to", "meanwhile by another user; then", "saved"},
        {"the unit deleted meanwhile by another user; then", "refused"},
        {"a line of it saved", ", refused to another user"}};
    for (const auto& shape : shapes) EXPECT_TRUE(drawn(shape)) << "never reached: " << shape.front();
}

// A refusal the commit's gate gave is told apart from every other message, in either
// language and whatever values it names: it counts where a screen let a breach through.
TEST(ShopSimulationMessages, TheGatesRefusalsAreToldByTheirRule) {
    EXPECT_EQ(GateRuleOf("Customer 12 would owe 1,100.00 against a credit limit of 1,000.00."),
              "customer-debt-within-credit-limit");
    EXPECT_EQ(GateRuleOf("ستصبح الفاتورة 5 مدفوعة 110.00 من صافيها 100.00."), "invoice-paid-within-net");
    EXPECT_EQ(GateRuleOf("Custodian 7 would close month 3/2024 at -0.01."), "custody-custodian-month-not-negative");
    EXPECT_EQ(GateRuleOf("The customer exceeded his credits limit."), "");
    EXPECT_EQ(GateRuleOf(""), "");
}

// An item's VAT and prices changed by a manager under a credit invoice's line, a till's line
// and the web cart, and two tills on one sale: every check holds after each step, and the day
// reaches each answer of both.
TEST_P(ShopSimulation, ItemTermsAndTwoTillsStaySound) {
    TDrawOptions options;
    const std::set<std::string> kept{"receive", "web-order", "item-terms-changed-under-sale", "two-tills-on-one-sale"};
    for (const TOperationSpec& op : Operations())
        if (!kept.count(op.kind)) options.excluded.insert(op.kind);
    const TSimulation sim = Simulate(GetParam(), 7, 150, options);
    EXPECT_FALSE(sim.failure) << Report(GetParam(), sim, options);
    const auto drawn = [&](const std::vector<std::string>& parts) {
        return std::any_of(sim.described.begin(), sim.described.end(), [&](const std::string& line) {
            return std::all_of(parts.begin(), parts.end(),
                               [&](const std::string& p) { return line.find(p) != std::string::npos; });
        });
    };
    const std::vector<std::vector<std::string>> shapes{
        {"on credit:", "takes VAT off A4", "taken without VAT"},
        {"on credit:", "puts VAT on A1", "taken with VAT", "the invoice deleted"},
        {"on credit:", "prices", "taken"},
        {"off sale", "refused"},
        {"at till", "prices", "taken"},
        {"orders on the web", "while her cart window shows it", "shown afresh"},
        {"'s payment refused", "paid", "given back at its own till"},
        {"'s return refused"}};
    for (const auto& shape : shapes) {
        std::string text;
        for (const std::string& part : shape) text += part + " ... ";
        EXPECT_TRUE(drawn(shape)) << "never reached: " << text;
    }
}

// Shrinking keeps the few steps a failure needs: here a list "fails" at the first issue
// that follows a receipt of the same actor, so two steps remain.
TEST(ShopSimulationShrink, KeepsTheFewestStepsThatStillFail) {
    const TFailsAt failsAt = [](const std::vector<TStep>& steps) -> std::optional<size_t> {
        for (size_t i = 0; i < steps.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (steps[i].kind == "issue" && steps[j].kind == "receive" && steps[i].actor == steps[j].actor)
                    return i;
        return std::nullopt;
    };
    // The first day that draws such a pair: which seed does depends on the table's weights.
    std::vector<TStep> day;
    for (uint64_t seed = 5; seed < 100 && !failsAt(day); ++seed) day = DrawSteps(seed, 80);
    ASSERT_TRUE(failsAt(day)) << "no seed draws such a pair";
    const std::vector<TStep> shrunk = ShrinkSteps(day, failsAt);
    ASSERT_EQ(shrunk.size(), 2u);
    EXPECT_EQ(shrunk[0].kind, "receive");
    EXPECT_EQ(shrunk[1].kind, "issue");
    // A passing list stays as it is.
    EXPECT_EQ(ShrinkSteps(std::vector<TStep>(day.begin(), day.begin() + 1), failsAt).size(), 1u);
}

// The report of a failure holds the seed, the check, the shrunk steps and a test case.
TEST(ShopSimulationShrink, TheReportListsTheShrunkStepsAndATestCase) {
    TSimulation sim;
    sim.seed = 9;
    sim.steps = DrawSteps(9, 3);
    sim.described = {"ali a", "ali b", "ali c"};
    sim.failure = TFailure{2, "stock-model", "store 1 item A1 should hold 3, the shop says 2"};
    sim.shrunk = {sim.steps[0], sim.steps[2]};
    sim.shrunkLines = {"ali a", "ali c"};
    const std::string report = Report(EngineParam::Sqlite, sim);
    EXPECT_NE(report.find("seed 9 on SQLite: step 3"), std::string::npos) << report;
    EXPECT_NE(report.find("broke stock-model"), std::string::npos) << report;
    EXPECT_NE(report.find("  2. ali c"), std::string::npos) << report;
    EXPECT_NE(report.find("{\"" + sim.steps[2].kind + "\", " + std::to_string(sim.steps[2].actor)), std::string::npos)
        << report;
}

TALLYRA_DB_ENGINES(ShopSimulation);


// The firm's settings saved on their screen as the days go on: the tax turned off or set to a
// whole percent, and before the first purchase whether purchases move the cash box, beside
// the purchases, vendor vouchers, sales and web orders that figure with them. Every check
// holds after each step, and the days reach both holds of the box and a tax turned off.
TEST_P(ShopSimulation, FirmSettingsSavedAsTheDaysGoOnStaySound) {
    TDrawOptions options;
    const std::set<std::string> kept{"firm-settings",  "receive",          "purchase-invoice", "vendor-payment",
                                     "vendor-outlay",  "edge-purchase-paid", "sale-on-terms",  "sales-invoice",
                                     "web-order",      "web-item-page",    "cash-draw"};
    for (const TOperationSpec& op : Operations())
        if (!kept.count(op.kind)) options.excluded.insert(op.kind);
    std::vector<std::string> described;
    for (uint64_t seed : {3u, 4u}) {
        const TSimulation sim = Simulate(GetParam(), seed, 50, options);
        EXPECT_FALSE(sim.failure) << Report(GetParam(), sim, options);
        EXPECT_GT(sim.stats.taken.count("firm-settings"), 0u) << "seed " << seed;
        described.insert(described.end(), sim.described.begin(), sim.described.end());
    }
    for (const char* shape : {"purchases move the cash box off", "purchases move the cash box on", "tax 0%"})
        EXPECT_TRUE(std::any_of(described.begin(), described.end(),
                                [&](const std::string& line) { return line.find(shape) != std::string::npos; }))
            << "never reached: " << shape;
}

// The firm's rounding of totals and its batches drawn per seed and changed as the days go
// on, beside the invoices, the returns taken in pieces and retyped, and the batches received
// that figure with them. Every check holds after each step; the days reach each rounding
// and invoices with every unit back.
TEST_P(ShopSimulation, TotalsRoundedAndReturnsInPiecesFollowTheFirmsSettings) {
    TDrawOptions options;
    const std::set<std::string> kept{"firm-settings",   "receive",         "sale-on-terms",    "return-pieces",
                                     "return-on-terms", "return-change",   "purchase-invoice", "purchase-return",
                                     "sales-invoice",   "offer-across-batches"};
    for (const TOperationSpec& op : Operations())
        if (!kept.count(op.kind)) options.excluded.insert(op.kind);
    std::vector<std::string> described;
    for (uint64_t seed : {3u, 4u, 5u}) {
        const TSimulation sim = Simulate(GetParam(), seed, 60, options);
        EXPECT_FALSE(sim.failure) << Report(GetParam(), sim, options);
        EXPECT_GT(sim.stats.taken.count("return-pieces"), 0u) << "seed " << seed;
        described.insert(described.end(), sim.described.begin(), sim.described.end());
    }
    for (const char* shape :
         {"totals rounded to whole units", "totals rounded up to the next half", "every unit back", "refused"})
        EXPECT_TRUE(std::any_of(described.begin(), described.end(),
                                [&](const std::string& line) { return line.find(shape) != std::string::npos; }))
            << "never reached: " << shape;
}

// The model's own Hijri calendar names the days the shop's calendar is documented with, and
// turns every day of some years there and back to itself.
TEST(ShopSimulationHijri, TheModelsCalendarNamesTheDocumentedDays) {
    const struct {
        int32_t gregorian, hijri;
    } days[] = {{20180911, 14400101}, {20190703, 14401101}, {19000101, 13170829}, {20240322, 14450913}};
    for (const auto& day : days) {
        SCOPED_TRACE(day.gregorian);
        EXPECT_EQ(ModelGregorianToHijri(day.gregorian), day.hijri);
        EXPECT_EQ(ModelHijriToGregorian(day.hijri / 10000, day.hijri / 100 % 100, day.hijri % 100), day.gregorian);
    }
    // Month 12 has 30 days in the leap years alone (1442, not 1440); a 30th its month has not
    // is the next month's first, and a 31st is no day.
    EXPECT_EQ(ModelHijriMonthDays(1440, 12), 29);
    EXPECT_EQ(ModelHijriMonthDays(1442, 12), 30);
    EXPECT_EQ(ModelHijriMonthDays(1445, 9), 30);
    EXPECT_EQ(ModelHijriToGregorian(1440, 12, 30), ModelHijriToGregorian(1441, 1, 1));
    EXPECT_EQ(ModelHijriToGregorian(1445, 9, 31), 0);
    int32_t previous = 0;
    for (TDateTime day = *EncodeDate(2023, 12, 1); day <= *EncodeDate(2027, 1, 31); day += 1) {
        const std::optional<TDateParts> p = DecodeDate(day);
        const int32_t gregorian = p->year * 10000 + p->month * 100 + p->day;
        const int32_t hijri = ModelGregorianToHijri(gregorian);
        ASSERT_EQ(ModelHijriToGregorian(hijri / 10000, hijri / 100 % 100, hijri % 100), gregorian);
        ASSERT_LE(hijri % 100, ModelHijriMonthDays(hijri / 10000, hijri / 100 % 100));
        ASSERT_GT(hijri, previous);
        previous = hijri;
    }
}

namespace {

// A day of the kinds kept alone, every check after each step; it reaches each shape of step
// (the parts one step's line holds).
void ExpectKindsReach(EngineParam engine, const std::set<std::string>& kept, uint64_t seed, int steps,
                      const std::vector<std::vector<std::string>>& shapes) {
    TDrawOptions options;
    for (const TOperationSpec& op : Operations())
        if (!kept.count(op.kind)) options.excluded.insert(op.kind);
    const TSimulation sim = Simulate(engine, seed, steps, options);
    EXPECT_FALSE(sim.failure) << Report(engine, sim, options);
    for (const auto& shape : shapes) EXPECT_TRUE(Drawn(sim, shape)) << "never reached: " << shape.front();
}

}  // namespace

// Header dates typed in the Hijri calendar, and F12 and the till's payment keys pressed with
// a line's cell still open: every check holds after each step, and the day reaches each
// answer of both.
TEST_P(ShopSimulation, HijriTypedDatesAndKeysWithACellOpenStaySound) {
    ExpectKindsReach(GetParam(), {"receive", "hijri-typed-date", "keys-with-cell-open"}, 11, 120,
                     {{"(no such Hijri day)", "refused as no date"},
                      {"(a 30th its month has not)", "saved on"},
                      {"on an Arabic keyboard", "saved on"},
                      {"presses F11 in the open cell:", "in cash"},
                      {"presses F9 in the open cell:", "by card"},
                      {"at till", "presses F12 in the open cell: line taken"},
                      {"in the open cell: line refused"},
                      {"sells to customer 3", "in the open cell: line taken"}});
}

// The custody clerk's Hijri days: the asset screens' boxes (check-outs and check-ins saved),
// a custody voucher's calendar; and a statement's period typed in Hijri. Every check holds
// after each step, and the day reaches each answer.
TEST_P(ShopSimulation, HijriTypedAssetCustodyAndStatementDatesStaySound) {
    ExpectKindsReach(GetParam(), {"asset-entry", "hijri-typed-date"}, 11, 120,
                     {{"types an asset's", "(a 30th its month has not)", "held as"},
                      {"types an asset's", "(no such Hijri day)", "refused as no date"},
                      {"check-out date", "saved"},
                      {"check-in date", "saved"},
                      {"'s statement of", "opens at"},
                      {"'s statement of", "(a 30th its month has not)", "refused as no date"},
                      {"custody deposit's day", "held as"},
                      {"custody deposit's day", "(a 30th its month has not)", "refused as no date"}});
}

// The assets at the edges of their rules and the lines of converted invoices: every check
// holds after each step, and the day reaches each answer of each.
TEST_P(ShopSimulation, AssetRuleEdgesAndConvertedInvoiceLinesStaySound) {
    TDrawOptions options;
    const std::set<std::string> kept{"receive",
                                     "sales-invoice",
                                     "asset-entry",
                                     "asset-salvage-below-nothing",
                                     "asset-sale-before-last-move",
                                     "asset-check-out-overlapping",
                                     "locked-asset-edit",
                                     "converted-invoice-line-edit"};
    for (const TOperationSpec& op : Operations())
        if (!kept.count(op.kind)) options.excluded.insert(op.kind);
    const TSimulation sim = Simulate(GetParam(), 7, 150, options);
    EXPECT_FALSE(sim.failure) << Report(GetParam(), sim, options);
    const std::vector<std::vector<std::string>> shapes{
        {"enters an asset of salvage -", "refused"},
        {"enters an asset of salvage 0"},
        {"sells asset", "it last moved on", "refused"},
        {"checks asset", "it came back on", "refused"},
        {"edits locked asset", "refused"},
        {"changes a line of converted invoice", "refused"},
        {"changes a line of invoice"}};
    for (const auto& shape : shapes) EXPECT_TRUE(Drawn(sim, shape)) << "never reached: " << shape.front();
    EXPECT_EQ(BelowFloor(sim.stats, kAcceptanceFloor, 4), std::vector<std::string>{}) << AcceptanceTable(sim.stats);
}
