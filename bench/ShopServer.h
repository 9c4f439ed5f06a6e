#pragma once
// The program's web server and session host on a benchmark's program folder (its "client"
// and "temp"), serving on a free port of this machine from a thread of its own until it is
// destroyed. Every visitor comes from this machine, so the per-address cap on anonymous
// sessions is the overall one; adjust changes further host options. Link with shell.
//
//     bench::ShopServer shop(folder, [](ui::TSessionHostOptions& h) { h.timeout = 1s; });
//     http::Client client("127.0.0.1", shop.port);
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/http/WebServer.h"
#include "platform/ui/SessionHost.h"
#include "shell/MainModule.h"

namespace tallyra::bench {

struct ShopServer {
    http::WebServer server;
    ui::TSessionHost host;
    std::thread serving;
    int port = 0;

    explicit ShopServer(const std::filesystem::path& root,
                        const std::function<void(ui::TSessionHostOptions&)>& adjust = {})
        : server([&] {
              http::WebServerOptions o;
              o.clientFolder = root / "client";
              o.host = "127.0.0.1";
              o.port = 0;
              return o;
          }()),
          host(
              server, [](ui::TSessionStart s) { return std::make_unique<TUniMainModule>(std::move(s)); },
              [&] {
                  ui::TSessionHostOptions h;
                  h.tempFolder = root / "temp";
                  h.maxAnonymousPerAddress = h.maxAnonymousSessions;
                  if (adjust) adjust(h);
                  return h;
              }()) {
        if (server.Bind()) port = server.Port();
        serving = std::thread([this] { server.Serve(); });
        while (!server.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ShopServer() {
        server.Stop();
        serving.join();
    }
};

}  // namespace tallyra::bench
