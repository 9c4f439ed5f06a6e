/*
 * Works on the cart list its caller passes in and asks the current session whether the customer's
 * login still stands. AddToCart tests the login first, and FindCartLine then decides between a new
 * line and a raised quantity. ShownCartLine reduces a line to the figures a customer saw, and
 * CartAsShown compares the cart with the lines kept in Shown. The login screen is reached through
 * a callback set by RegisterCustomerLogin, so this code does not depend on the form that opens it.
 */
#include "common/WebCart.h"

#include <algorithm>
#include <cmath>

#include "common/AppLog.h"
#include "common/UserRights.h"
#include "platform/ui/Form.h"
#include "lib/IntegerText.h"
#include "platform/rtl/Text.h"

namespace tallyra {
namespace {

// Built on first use, so a registration made while other units are still initialising finds it
// ready. It is empty until then, and calling an empty function would throw, hence the test in
// AddToCart.
std::function<void()>& CustomerLogin() {
    static std::function<void()> openLogin;
    return openLogin;
}

}  // namespace

void RegisterCustomerLogin(std::function<void()> openLogin) { CustomerLogin() = std::move(openLogin); }

int FindCartLine(const TCartList& cart, std::string_view itemId, int32_t storeId) {
    for (size_t i = 0; i < cart.Cart.size(); ++i)
        if (cart.Cart[i].Item_id == itemId && cart.Cart[i].Store_id == storeId) return int(i);
    return -1;
}

bool CustomerWindowStands(ui::TUniForm& window) {
    TSessionUser* user = CurrentSessionUser();
    if (user && user->CustomerStillLoggedIn()) return true;
    window.Close();
    return false;
}

bool AddToCart(TCartList& cart, const TCart& line) {
    TSessionUser* user = CurrentSessionUser();
    if (!user || !user->CustomerStillLoggedIn()) {
        if (CustomerLogin())
            CustomerLogin()();
        else
            WriteAppLog("AddToCart: no customer login is registered");
        return false;
    }
    const int found = FindCartLine(cart, line.Item_id, line.Store_id);
    if (found < 0) {
        cart.Cart.push_back(line);
        cart.Cart.back().Deleted = false;
        return true;
    }
    TCart& existing = cart.Cart[size_t(found)];
    const Currency next = existing.Qty + Currency(int64_t(1));
    // The stock seen is in base units, the quantity in the line's unit (a factor of 0
    // counts as 1, as the booking takes it).
    const Currency factor = existing.Unit_qty == Currency() ? Currency(int64_t(1)) : existing.Unit_qty;
    // The stock noted on the line already in the cart decides, not that of the line passed in.
    // With 30 seen and a factor of 12, a second box needs 24 and fits; a third would need 36, so
    // the quantity stays at 2. The result is true either way.
    if (existing.CurrentQty >= next * factor) existing.Qty = next;
    return true;
}

TShownCartLine ShownCartLine(const TCart& line) {
    return {line.Store_id, line.Item_id, line.Unit_id,   line.Unit_qty,
            line.Qty,      line.Price,   line.TaxAmount, line.TaxPercent};
}

bool CartAsShown(const TCartList& cart) {
    // Given both ends of both lists, std::equal also compares their lengths, so an added or
    // removed line counts as a difference.
    return std::equal(cart.Cart.begin(), cart.Cart.end(), cart.Shown.begin(), cart.Shown.end(),
                      [](const TCart& line, const TShownCartLine& shown) { return ShownCartLine(line) == shown; });
}

void RemoveFromCart(TCartList& cart, std::string_view itemId) {
    std::erase_if(cart.Cart, [&](const TCart& line) { return line.Item_id == itemId; });
}

void ParseCartKey(std::string_view key, TCart& line, std::string& item) {
    std::vector<std::string> pieces = SplitText(key, '|');
    // Padding makes the three indexes valid for a short key: "7|B" leaves cmpType empty. Further
    // pieces are ignored.
    pieces.resize(std::max<size_t>(pieces.size(), 3));
    line.Store_id = ReadInteger32(pieces[0]).value_or(0);
    line.Item_id = pieces[1];
    line.cmpType = pieces[2];
    item = pieces[1];
}

TBiText CustomerAccountGoneText() {
    return {"حساب العميل لم يعد موجوداً: سجل الدخول مرة أخرى أو سجل حساباً جديداً.",
            "Your customer account no longer exists: log in again or register."};
}

double GeoDistanceKm(double lat1, double lon1, double lat2, double lon2) {
    if (lat1 == 0 || lon1 == 0 || lat2 == 0 || lon2 == 0) return 0;
    constexpr double kRadians = 3.14159265358979323846 / 180.0, kEarthKm = 6371.0;
    const double sinLat = std::sin((lat2 - lat1) * kRadians / 2), sinLon = std::sin((lon2 - lon1) * kRadians / 2);
    double h = sinLat * sinLat + std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians) * sinLon * sinLon;
    // Rounding can push h a hair past 1 for points on opposite sides of the earth, and
    // the square root of the rest would be NaN.
    h = std::clamp(h, 0.0, 1.0);
    return kEarthKm * 2 * std::atan2(std::sqrt(h), std::sqrt(1 - h));
}

}  // namespace tallyra
