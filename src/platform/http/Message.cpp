// Our request and response types and the rules every request is held to, apart from the
// engine that reads them off the socket.
#include <arpa/inet.h>

#include <cctype>

#include "platform/http/WebServer.h"
#include "platform/rtl/Text.h"

namespace tallyra::http {

// Returns the first match, ignoring case. Absent and empty look the same here; HasHeader tells
// them apart.
std::string Request::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (SameText(k, name)) return v;
    return {};
}

bool Request::HasHeader(std::string_view name) const {
    for (const auto& h : headers)
        if (SameText(h.first, name)) return true;
    return false;
}

void Response::SetHeader(std::string name, std::string value) {
    // Each cookie needs its own header line, so Set-Cookie is always appended, while another name
    // already present has its value replaced.
    if (!SameText(name, "Set-Cookie"))
        for (auto& h : headers)
            if (SameText(h.first, name)) {
                h.second = std::move(value);
                return;
            }
    headers.emplace_back(std::move(name), std::move(value));
}

std::string Response::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (SameText(k, name)) return v;
    return {};
}

void Response::SetContent(std::string content, std::string contentType) {
    body = std::move(content);
    SetHeader("Content-Type", std::move(contentType));
}

// WriteHead adds its default set of these three headers only when an answer has no
// Content-Security-Policy, so a response with its own policy needs the other two set here as well.
void SetSecurityHeaders(Response& res, std::string_view policy) {
    res.SetHeader("Content-Security-Policy", std::string(policy));
    res.SetHeader("X-Content-Type-Options", "nosniff");
    res.SetHeader("Referrer-Policy", "same-origin");
}

// " Shop.Example, ,b" gives "shop.example" and "b". The lower case matters because HostAllowed
// compares these names exactly with a lowered host.
std::vector<std::string> HostList(std::string_view text) {
    std::vector<std::string> out;
    for (const std::string& part : SplitText(text, ',')) {
        std::string name = LowerAscii(TrimCopy(part));
        if (!name.empty()) out.push_back(name);
    }
    return out;
}

namespace {

// The value of a parameter of a header ("boundary", "name", "filename"), quoted or not.
std::optional<std::string> HeaderParameter(std::string_view header, std::string_view param) {
    size_t pos = 0;
    // Whatever stands before the first semicolon, such as "form-data", is skipped. The names found
    // are lowered, so param must be passed in lower case.
    while ((pos = header.find(';', pos)) != std::string_view::npos) {
        ++pos;
        while (pos < header.size() && header[pos] == ' ') ++pos;
        size_t eq = header.find('=', pos);
        if (eq == std::string_view::npos) return std::nullopt;
        std::string key = LowerAscii(TrimCopy(header.substr(pos, eq - pos)));
        size_t v = eq + 1;
        std::string value;
        if (v < header.size() && header[v] == '"') {
            // A quoted value may contain semicolons, and a backslash takes the next character
            // literally. Leaving pos at the closing quote keeps the search for the next parameter
            // from stopping inside the value: name="a;b" gives a;b.
            for (++v; v < header.size() && header[v] != '"'; ++v) {
                if (header[v] == '\\' && v + 1 < header.size()) ++v;
                value += header[v];
            }
            pos = v;
        } else {
            size_t end = header.find(';', v);
            value = TrimCopy(header.substr(v, end == std::string_view::npos ? std::string_view::npos : end - v));
            pos = end == std::string_view::npos ? header.size() : end;
        }
        if (key == param) return value;
        if (pos >= header.size()) break;
    }
    return std::nullopt;
}

bool IsIpLiteral(const std::string& name) {
    // Sixteen bytes hold an IPv6 address, the larger of the two forms.
    unsigned char buf[16];
    return ::inet_pton(AF_INET, name.c_str(), buf) == 1 || ::inet_pton(AF_INET6, name.c_str(), buf) == 1;
}

// The name part of a Host header: "[::1]:8077" gives "::1", "shop.example:80" gives
// "shop.example"; empty for a malformed header.
std::string HostName(std::string_view header) {
    std::string h = LowerAscii(TrimCopy(header));
    if (h.empty()) return {};
    std::string name, port;
    if (h[0] == '[') {
        size_t close = h.find(']');
        if (close == std::string::npos) return {};
        name = h.substr(1, close - 1);
        std::string rest = h.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return {};
            port = rest.substr(1);
        }
        if (!IsIpLiteral(name) || name.find(':') == std::string::npos) return {};
    } else {
        size_t colon = h.find(':');
        // An IPv6 address without brackets fails here: "::1" splits into an empty name and the
        // port ":1", which the digit check refuses.
        name = h.substr(0, colon);
        if (colon != std::string::npos) port = h.substr(colon + 1);
        if (colon != std::string::npos && port.empty()) return {};
    }
    // Only the length and the digits of the port are checked, not its range or whether the server
    // listens on it.
    if (port.size() > 5) return {};
    for (char c : port)
        if (!std::isdigit((unsigned char)c)) return {};
    if (!name.empty() && name.back() == '.') name.pop_back();  // "localhost." is localhost
    return name;
}

}  // namespace

// Decides whether a request is meant for this server by the name the client used. IP addresses and
// localhost pass without being configured; another name must equal ownName, lowered here, or an
// entry of names, which must already be in lower case. A missing or malformed header is refused.
bool HostAllowed(std::string_view hostHeader, const HostRule& rule) {
    std::string name = HostName(hostHeader);
    if (name.empty()) return false;
    if (IsIpLiteral(name) || name == "localhost") return true;
    if (!rule.ownName.empty() && name == LowerAscii(rule.ownName)) return true;
    for (const std::string& n : rule.names)
        if (name == n) return true;
    return false;
}

// Walks the body from delimiter to delimiter and collects the parts in order. It is all or
// nothing: a wrong content type, a bad boundary or a body that ends without its closing delimiter
// gives nullopt, not the parts read so far.
std::optional<std::vector<FormPart>> ParseMultipart(const Request& req) {
    std::string type = req.Header("Content-Type");
    if (LowerAscii(TrimCopy(type.substr(0, type.find(';')))) != "multipart/form-data") return std::nullopt;
    auto boundary = HeaderParameter(type, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200) return std::nullopt;
    const std::string delimiter = "--" + *boundary;
    const std::string& body = req.body;
    // The body has to start with the delimiter itself; text ahead of the first one is not
    // accepted.
    if (body.compare(0, delimiter.size(), delimiter) != 0) return std::nullopt;
    std::vector<FormPart> parts;
    size_t pos = delimiter.size();
    for (;;) {
        // At the top of the loop pos stands just behind a delimiter that was found in the body, so
        // it never exceeds the body's size, which compare would answer with an exception.
        if (body.compare(pos, 2, "--") == 0) return parts;  // the closing delimiter
        if (body.compare(pos, 2, "\r\n") != 0) return std::nullopt;
        pos += 2;
        size_t headEnd = body.find("\r\n\r\n", pos);
        if (headEnd == std::string::npos) return std::nullopt;
        FormPart part;
        // Splitting at the line feed leaves a carriage return on each line, which the trim below
        // removes.
        for (const std::string& line : SplitText(std::string_view(body).substr(pos, headEnd - pos), '\n')) {
            std::string l = TrimCopy(line);
            size_t colon = l.find(':');
            if (colon == std::string::npos || !SameText(TrimCopy(l.substr(0, colon)), "Content-Disposition")) continue;
            std::string value = l.substr(colon + 1);
            // A part without a name or file name is kept with an empty string in that place.
            part.name = HeaderParameter(value, "name").value_or("");
            part.filename = HeaderParameter(value, "filename").value_or("");
        }
        size_t contentStart = headEnd + 4;
        // The line break ahead of a delimiter belongs to the delimiter, so it is searched for with
        // it and stays out of the content; line breaks within the content are kept.
        size_t next = body.find("\r\n" + delimiter, contentStart);
        if (next == std::string::npos) return std::nullopt;
        part.content = body.substr(contentStart, next - contentStart);
        parts.push_back(std::move(part));
        // Steps over the line break and the delimiter: with boundary "XY" the delimiter is 4
        // characters, so a match at 100 puts pos at 106.
        pos = next + 2 + delimiter.size();
    }
}

const char* MimeType(const std::filesystem::path& p) {
    // Lowered so that "LOGO.PNG" finds the same type as "logo.png"; table entries must therefore
    // be in lower case.
    std::string ext = LowerAscii(p.extension().string());
    static const std::pair<const char*, const char*> kTypes[] = {
        {".js", "text/javascript; charset=utf-8"},  {".css", "text/css; charset=utf-8"},
        {".html", "text/html; charset=utf-8"},      {".png", "image/png"},
        {".gif", "image/gif"},                      {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},                    {".bmp", "image/bmp"},
        {".svg", "image/svg+xml"},                  {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},                   {".json", "application/json"},
        {".pdf", "application/pdf"},                {".xls", "application/vnd.ms-excel"},
        {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {".csv", "text/csv; charset=utf-8"},        {".txt", "text/plain; charset=utf-8"},
        {".xml", "application/xml"},
    };
    for (const auto& [e, type] : kTypes)
        if (ext == e) return type;
    return "application/octet-stream";
}

// Maps a request path to a regular file below root, or gives an empty path for anything refused or
// not found, so callers test the result with empty(). The text is checked part by part first, then
// the real location on disk. Percent escapes are not decoded here.
std::filesystem::path ResolveStaticPath(const std::filesystem::path& root, const std::string& requestPath) {
    if (requestPath.empty() || requestPath[0] != '/') return {};
    std::string rel = requestPath.substr(1);
    if (rel.empty()) return {};
    for (const std::string& part : SplitText(rel, '/')) {
        // Refuses "..", "." and names that start with a dot, as well as doubled or trailing
        // slashes, which give an empty part.
        if (part.empty() || part[0] == '.') return {};
        if (part.find('\\') != std::string::npos || part.find('\0') != std::string::npos ||
            part.find(':') != std::string::npos)
            return {};
    }
    std::filesystem::path p = root / rel;
    std::error_code ec;
    auto canonicalRoot = std::filesystem::weakly_canonical(root, ec);
    // Canonical paths have symbolic links resolved, so a link inside root that leads outside it
    // fails the prefix test below.
    auto canonical = std::filesystem::weakly_canonical(p, ec);
    if (ec) return {};
    auto r = canonicalRoot.string(), c = canonical.string();
    // The character after the prefix must be a slash: with root /srv/www, the file /srv/www2/a
    // shares the prefix but has "2" there and is refused.
    if (c.size() <= r.size() || c.compare(0, r.size(), r) != 0 || c[r.size()] != '/') return {};
    if (!std::filesystem::is_regular_file(canonical, ec)) return {};
    return canonical;
}

}  // namespace tallyra::http
