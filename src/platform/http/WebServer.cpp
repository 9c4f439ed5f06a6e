#include "platform/http/WebServer.h"

#include <httplib.h>

#include <sys/socket.h>

#include <fstream>
#include <sstream>

#include "platform/rtl/Text.h"

namespace tallyra::http {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
    return s;
}

std::string HtmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}


void SetSecurityHeaders(httplib::Response& res) {
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("X-Frame-Options", "SAMEORIGIN");
    res.set_header("Referrer-Policy", "same-origin");
}

// The page runs only the client's own script; server texts never become markup or script.
// Pictures come from the server itself and from the origins the options name.
std::string PagePolicy(const std::vector<std::string>& imageSources) {
    std::string images = "img-src 'self' data: blob:";
    for (const std::string& source : imageSources) images += " " + source;
    return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; " + images +
           "; frame-src 'self'; object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'self'";
}

bool IsPictureName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!std::isalnum((unsigned char)c) && c != '_' && c != '-') return false;
    return true;
}

}  // namespace

const char* MimeType(const std::filesystem::path& p) {
    std::string ext = LowerAscii(p.extension().string());
    static const std::pair<const char*, const char*> kTypes[] = {
        {".js", "text/javascript; charset=utf-8"},  {".css", "text/css; charset=utf-8"},
        {".html", "text/html; charset=utf-8"},      {".png", "image/png"},
        {".gif", "image/gif"},                      {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},                    {".bmp", "image/bmp"},
        {".svg", "image/svg+xml"},                  {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},                   {".map", "application/json"},
        {".json", "application/json"},              {".pdf", "application/pdf"},
        {".xls", "application/vnd.ms-excel"},
        {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {".csv", "text/csv; charset=utf-8"},        {".txt", "text/plain; charset=utf-8"},
        {".xml", "application/xml"},
    };
    for (const auto& [e, type] : kTypes)
        if (ext == e) return type;
    return "application/octet-stream";
}

std::filesystem::path ResolveStaticPath(const std::filesystem::path& root, const std::string& requestPath) {
    if (requestPath.empty() || requestPath[0] != '/') return {};
    std::string rel = requestPath.substr(1);
    if (rel.empty()) return {};
    for (const std::string& part : SplitText(rel, '/')) {
        if (part.empty() || part[0] == '.') return {};
        if (part.find('\\') != std::string::npos || part.find('\0') != std::string::npos ||
            part.find(':') != std::string::npos)
            return {};
    }
    std::filesystem::path p = root / rel;
    std::error_code ec;
    auto canonicalRoot = std::filesystem::weakly_canonical(root, ec);
    auto canonical = std::filesystem::weakly_canonical(p, ec);
    if (ec) return {};
    auto r = canonicalRoot.string(), c = canonical.string();
    if (c.size() <= r.size() || c.compare(0, r.size(), r) != 0 || c[r.size()] != '/') return {};
    if (!std::filesystem::is_regular_file(canonical, ec)) return {};
    return canonical;
}

WebServer::WebServer(WebServerOptions options) : options_(std::move(options)) {
    if (!options_.certFile.empty() && !options_.keyFile.empty() && std::filesystem::exists(options_.certFile) &&
        std::filesystem::exists(options_.keyFile)) {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
        server_ = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
#endif
    }
    if (!server_) server_ = std::make_unique<httplib::Server>();
    int threads = options_.threads;
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_->set_payload_max_length(options_.maxRequestBytes);
    server_->set_keep_alive_max_count(1000);
    // Answers are small and awaited one by one: no waiting to fill packets.
    server_->set_tcp_nodelay(true);
    indexPage_ = ReplaceAll(ReadFile(options_.clientFolder / "index.html"), "%PAGE_TITLE%", HtmlEscape(options_.pageTitle));
    pagePolicy_ = PagePolicy(options_.imageSources);
    InstallStaticRoutes();
}

WebServer::~WebServer() { Stop(); }

httplib::Server& WebServer::Routes() { return *server_; }

void WebServer::InstallStaticRoutes() {
    server_->Get("/", [this](const httplib::Request&, httplib::Response& res) {
        SetSecurityHeaders(res);
        res.set_header("Content-Security-Policy", pagePolicy_);
        res.set_header("Cache-Control", "no-store");
        res.set_content(indexPage_, "text/html; charset=utf-8");
    });
    server_->Get(R"(/imgs/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        SetSecurityHeaders(res);
        std::string name = req.matches[1].str();
        if (!options_.picturesFolder.empty() && IsPictureName(name))
            for (const char* ext : {".bmp", ".png", ".gif", ".jpg", ".BMP", ".PNG", ".GIF", ".JPG"}) {
                auto file = ResolveStaticPath(options_.picturesFolder, "/" + name + ext);
                if (file.empty()) continue;
                res.set_header("Cache-Control", "max-age=3600");
                res.set_content(ReadFile(file), MimeType(file));
                return;
            }
        res.status = 404;
        res.set_content("Not found", "text/plain");
    });
    server_->Get(R"(/static/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        auto file = ResolveStaticPath(options_.clientFolder, "/" + req.matches[1].str());
        SetSecurityHeaders(res);
        if (file.empty() || file.filename() == "index.html") {
            res.status = 404;
            res.set_content("Not found", "text/plain");
            return;
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_content(ReadFile(file), MimeType(file));
    });
    server_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) res.set_content(res.status == 404 ? "Not found" : "Error", "text/plain");
    });
}

bool WebServer::Bind() {
    // The HTTP library listens with a queue of five pending connections, which refuses
    // browsers when many arrive at once (a shop opening, a page of pictures). Keep the
    // listening socket's number while the library creates it, then widen the queue:
    // listen() again on a listening socket only changes its backlog.
    listeningSocket_ = -1;
    server_->set_socket_options([this](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listeningSocket_ = sock;
    });
    if (!server_->bind_to_port(options_.host, options_.port)) return false;
    if (listeningSocket_ >= 0) ::listen(listeningSocket_, SOMAXCONN);
    return true;
}

void WebServer::Serve() { server_->listen_after_bind(); }

bool WebServer::Listen() {
    if (!Bind()) return false;
    Serve();
    return true;
}

void WebServer::Stop() {
    if (server_ && server_->is_running()) server_->stop();
}

bool WebServer::IsRunning() const { return server_->is_running(); }

}  // namespace tallyra::http
