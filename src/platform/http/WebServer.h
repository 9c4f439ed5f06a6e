#pragma once
// The HTTP front of the program: serves the browser client's built files and routes the
// program's own endpoints. Only files under the client folder are served; the program
// and files folders never are. cpp-httplib stays behind this header.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace tallyra::http {

struct WebServerOptions {
    std::filesystem::path clientFolder;   // built client: index.html, app.js, app.css, pictures
    std::filesystem::path picturesFolder; // button and menu pictures served as /imgs/NAME (the
                                          // file NAME.bmp, .png, .gif or .jpg); none when empty
    std::string pageTitle;                // put into index.html's %PAGE_TITLE%
    std::string host = "0.0.0.0";
    int port = 8077;
    int threads = 16;
    size_t maxRequestBytes = 16 * 1024 * 1024;
    std::filesystem::path certFile, keyFile;  // TLS when both exist
    // Further origins the page may show pictures from (the map's tile server), as page
    // policy sources ("https://tiles.example.com"); checked by the caller.
    std::vector<std::string> imageSources;
};

class WebServer {
public:
    explicit WebServer(WebServerOptions options);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // For layers that add endpoints (the session protocol, uploads, downloads).
    httplib::Server& Routes();
    const WebServerOptions& options() const { return options_; }

    // Binds and serves until Stop(); false when the port cannot be bound.
    bool Listen();
    // Binds the port without serving yet; false when it cannot be bound.
    bool Bind();
    // Serves on a port bound by Bind().
    void Serve();
    void Stop();
    bool IsRunning() const;

private:
    void InstallStaticRoutes();
    WebServerOptions options_;
    std::unique_ptr<httplib::Server> server_;
    int listeningSocket_ = -1;
    std::string indexPage_;
    std::string pagePolicy_;
};

// True when a request path names a file inside the client folder: no "..", no
// backslash, no NUL, no hidden names. Returns the file or an empty path.
// The Content-Type of a file by its extension ("application/octet-stream" when unknown).
const char* MimeType(const std::filesystem::path& file);

std::filesystem::path ResolveStaticPath(const std::filesystem::path& root, const std::string& requestPath);

}  // namespace tallyra::http
