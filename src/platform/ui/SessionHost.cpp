#include "platform/ui/SessionHost.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "platform/http/WebServer.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Text.h"
#include "platform/ui/SessionCore.h"

namespace tallyra::ui {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kCookie = "tallyra_sid";

struct Entry {
    std::string id;
    std::string token;
    std::unique_ptr<TUniSession> session;
    std::mutex mutex;  // one request of the session at a time
    std::atomic<Clock::rep> lastActive{0};
    int64_t lastSeq = 0;
    std::string lastAnswer;
    bool ended = false;

    void Touch() { lastActive = Clock::now().time_since_epoch().count(); }
};

std::string CookieValue(const httplib::Request& req, std::string_view name) {
    std::string header = req.get_header_value("Cookie");
    for (const std::string& part : SplitText(header, ';')) {
        std::string p = TrimCopy(part);
        size_t eq = p.find('=');
        if (eq != std::string::npos && p.compare(0, eq, name) == 0) return p.substr(eq + 1);
    }
    return {};
}

void NoStore(httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
}

void SendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    NoStore(res);
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}


// Content-Disposition with an ASCII fallback and the UTF-8 name.
std::string Disposition(bool inlineView, const std::string& name) {
    std::string ascii, encoded;
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : name) {
        ascii += (c >= 32 && c < 127 && c != '"' && c != '\\') ? char(c) : '_';
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') encoded += char(c);
        else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return std::string(inlineView ? "inline" : "attachment") + "; filename=\"" + ascii + "\"; filename*=UTF-8''" + encoded;
}

}  // namespace

struct TSessionHost::Impl {
    Impl(http::WebServer& s, Factory f, TSessionHostOptions o) : server(s), factory(std::move(f)), options(std::move(o)) {}

    http::WebServer& server;
    Factory factory;
    TSessionHostOptions options;
    mutable std::mutex mapLock;
    std::unordered_map<std::string, std::shared_ptr<Entry>> sessions;
    std::thread sweeper;
    std::mutex stopLock;
    std::condition_variable stopSignal;
    bool stopping = false;

    std::shared_ptr<Entry> FindByCookie(const httplib::Request& req) {
        std::string id = CookieValue(req, kCookie);
        if (id.empty()) return nullptr;
        std::lock_guard lock(mapLock);
        auto it = sessions.find(id);
        return it == sessions.end() ? nullptr : it->second;
    }

    std::string Cookie(const std::string& id, bool expire = false) const {
        std::string c = std::string(kCookie) + "=" + id + "; Path=/; HttpOnly; SameSite=Strict";
        if (expire) c += "; Max-Age=0";
        if (options.secureCookie) c += "; Secure";
        return c;
    }

    // Ends a session: its forms are freed inside an event scope, then the session object
    // and its cache folder. The caller holds the entry's mutex.
    void End(Entry& e) {
        if (e.ended) return;
        e.ended = true;
        {
            std::lock_guard lock(mapLock);
            auto it = sessions.find(e.id);
            if (it != sessions.end() && it->second.get() == &e) sessions.erase(it);
        }
        try {
            detail::TEventScope scope(*e.session);
            e.session->CloseAllForms();
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "tallyra-web: ending a session: %s\n", ex.what());
        }
        e.session.reset();
    }

    // Checks the common conditions of a session request; sends the refusal and returns
    // null when they fail.
    std::shared_ptr<Entry> Admit(const httplib::Request& req, httplib::Response& res, size_t maxBytes) {
        if (req.get_header_value("X-Requested-With") != "tallyra") {
            SendJson(res, 400, {{"error", "bad request"}});
            return nullptr;
        }
        if (req.body.size() > maxBytes) {
            SendJson(res, 413, {{"error", "too large"}});
            return nullptr;
        }
        auto entry = FindByCookie(req);
        if (!entry) {
            SendJson(res, 410, {{"restart", true}});
            return nullptr;
        }
        if (!SecretsEqual(req.get_header_value("X-Tallyra-Token"), entry->token)) {
            SendJson(res, 403, {{"error", "forbidden"}});
            return nullptr;
        }
        return entry;
    }

    // After a request: a restart ends the session, a renewal gives it a new id.
    void AfterRequest(Entry& e, httplib::Response& res) {
        if (!e.session) return;
        auto& core = detail::TSessionCore::Of(*e.session);
        if (core.restart) {
            res.set_header("Set-Cookie", Cookie("", true));
            End(e);
            return;
        }
        if (core.renewId) {
            core.renewId = false;
            std::string newId = detail::TSessionCore::RandomHex(16);
            std::lock_guard lock(mapLock);
            auto it = sessions.find(e.id);
            if (it != sessions.end()) {
                auto keep = it->second;
                sessions.erase(it);
                e.id = newId;
                sessions[newId] = std::move(keep);
            }
            res.set_header("Set-Cookie", Cookie(newId));
        }
        e.Touch();
    }

    void Start(const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("X-Requested-With") != "tallyra") {
            SendJson(res, 400, {{"error", "bad request"}});
            return;
        }
        // A page load ends the session the browser had: one session per browser.
        if (auto old = FindByCookie(req)) {
            std::lock_guard lock(old->mutex);
            End(*old);
        }
        auto e = std::make_shared<Entry>();
        e->id = detail::TSessionCore::RandomHex(16);
        e->token = detail::TSessionCore::RandomHex(16);
        TSessionStart start{req.remote_addr.empty() ? "127.0.0.1" : req.remote_addr,
                            options.tempFolder / ("s" + detail::TSessionCore::RandomHex(8))};
        std::lock_guard lock(e->mutex);
        json answer;
        try {
            e->session = factory(std::move(start));
            {
                std::lock_guard mlock(mapLock);
                sessions[e->id] = e;
            }
            answer = detail::TSessionCore::Of(*e->session).Start();
        } catch (const std::exception& ex) {
            if (e->session) End(*e);
            SendJson(res, 500, {{"error", ex.what()}});
            return;
        }
        answer["token"] = e->token;
        answer["seq"] = 0;
        res.set_header("Set-Cookie", Cookie(e->id));
        AfterRequest(*e, res);
        SendJson(res, 200, answer);
    }

    void Event(const httplib::Request& req, httplib::Response& res) {
        auto e = Admit(req, res, options.maxEventBytes);
        if (!e) return;
        json request = json::parse(req.body, nullptr, false);
        if (request.is_discarded() || !request.is_object() || !request.contains("seq") ||
            !request["seq"].is_number_integer()) {
            SendJson(res, 400, {{"error", "bad request"}});
            return;
        }
        int64_t seq = request["seq"].get<int64_t>();
        std::lock_guard lock(e->mutex);
        AnswerInOrder(*e, res, seq, [&] { return detail::TSessionCore::Of(*e->session).Event(request); });
    }

    // Runs one numbered request of the session (the caller holds its lock): a retry of the
    // last one gets the kept answer again, an older one is refused, a newer one runs and its
    // answer is kept for a retry.
    template <class Produce>
    void AnswerInOrder(Entry& e, httplib::Response& res, int64_t seq, Produce produce) {
        if (e.ended) {
            SendJson(res, 410, {{"restart", true}});
            return;
        }
        if (seq == e.lastSeq && !e.lastAnswer.empty()) {
            NoStore(res);
            res.set_content(e.lastAnswer, "application/json; charset=utf-8");
            return;
        }
        if (seq <= e.lastSeq) {
            SendJson(res, 409, {{"error", "out of order"}});
            return;
        }
        json answer = produce();
        answer["seq"] = seq;
        e.lastSeq = seq;
        e.lastAnswer = answer.dump(-1, ' ', false, json::error_handler_t::replace);
        AfterRequest(e, res);
        NoStore(res);
        res.set_content(e.lastAnswer, "application/json; charset=utf-8");
    }

    void Rows(const httplib::Request& req, httplib::Response& res) {
        auto e = Admit(req, res, options.maxEventBytes);
        if (!e) return;
        json request = json::parse(req.body, nullptr, false);
        if (request.is_discarded() || !request.is_object()) {
            SendJson(res, 400, {{"error", "bad request"}});
            return;
        }
        std::lock_guard lock(e->mutex);
        if (e->ended) {
            SendJson(res, 410, {{"restart", true}});
            return;
        }
        json answer = detail::TSessionCore::Of(*e->session)
                          .Rows(request.value("id", 0), request.value("start", 0), request.value("count", 0));
        AfterRequest(*e, res);
        SendJson(res, 200, answer);
    }

    void Upload(const httplib::Request& req, httplib::Response& res) {
        auto e = Admit(req, res, options.maxUploadBytes);
        if (!e) return;
        if (!req.is_multipart_form_data() || !req.has_file("file") || !req.has_file("id") || !req.has_file("seq")) {
            SendJson(res, 400, {{"error", "bad request"}});
            return;
        }
        int id = std::atoi(req.get_file_value("id").content.c_str());
        int64_t seq = std::atoll(req.get_file_value("seq").content.c_str());
        const auto& part = req.get_file_value("file");
        std::lock_guard lock(e->mutex);
        AnswerInOrder(*e, res, seq,
                      [&] { return detail::TSessionCore::Of(*e->session).Upload(id, part.filename, part.content); });
    }

    // A GET of the cookie's session (a download, a picture): runs body under the session's
    // lock; 404 when there is no such session.
    template <class Body>
    void WithCookieSession(const httplib::Request& req, httplib::Response& res, const Body& body) {
        res.status = 404;
        auto e = FindByCookie(req);
        if (!e) return;
        std::lock_guard lock(e->mutex);
        if (e->ended) return;
        res.status = 200;
        body(*e);
    }

    void File(const httplib::Request& req, httplib::Response& res) {
        WithCookieSession(req, res, [&](Entry& e) {
            auto served = detail::TSessionCore::Of(*e.session).FindFile(req.matches[1].str());
            std::ifstream in(served ? served->path : std::filesystem::path(), std::ios::binary);
            if (!served || !in) {
                res.status = 404;
                return;
            }
            std::ostringstream s;
            s << in.rdbuf();
            NoStore(res);
            res.set_header("Content-Disposition", Disposition(served->inlineView, served->name));
            res.set_content(s.str(), http::MimeType(served->path));
            e.Touch();
        });
    }

    void Image(const httplib::Request& req, httplib::Response& res) {
        WithCookieSession(req, res, [&](Entry& e) {
            auto& core = detail::TSessionCore::Of(*e.session);
            auto* image = dynamic_cast<TUniImage*>(core.Find(std::atoi(req.matches[1].str().c_str())));
            if (!image || image->PictureBytes().empty()) {
                res.status = 404;
                return;
            }
            res.set_header("Cache-Control", "private, max-age=3600");
            res.set_header("X-Content-Type-Options", "nosniff");
            res.set_content(image->PictureBytes(), image->MimeType().c_str());
        });
    }

    void Sweep() {
        std::unique_lock lock(stopLock);
        while (!stopping) {
            stopSignal.wait_for(lock, options.sweepInterval);
            if (stopping) break;
            lock.unlock();
            ExpireIdle();
            lock.lock();
        }
    }

    void ExpireIdle() {
        auto limit = (Clock::now() - options.timeout).time_since_epoch().count();
        std::vector<std::shared_ptr<Entry>> idle;
        {
            std::lock_guard lock(mapLock);
            for (auto& [id, e] : sessions)
                if (e->lastActive.load() < limit) idle.push_back(e);
        }
        for (auto& e : idle) {
            std::unique_lock lock(e->mutex, std::try_to_lock);
            if (lock.owns_lock() && e->lastActive.load() < limit) End(*e);
        }
    }
};

TSessionHost::TSessionHost(http::WebServer& server, Factory factory, TSessionHostOptions options)
    : impl_(std::make_unique<Impl>(server, std::move(factory), std::move(options))) {
    std::filesystem::create_directories(impl_->options.tempFolder);
    auto& routes = server.Routes();
    Impl* p = impl_.get();
    routes.Post("/ui/start", [p](const httplib::Request& q, httplib::Response& r) { p->Start(q, r); });
    routes.Post("/ui/event", [p](const httplib::Request& q, httplib::Response& r) { p->Event(q, r); });
    routes.Post("/ui/rows", [p](const httplib::Request& q, httplib::Response& r) { p->Rows(q, r); });
    routes.Post("/ui/upload", [p](const httplib::Request& q, httplib::Response& r) { p->Upload(q, r); });
    routes.Get(R"(/ui/file/([0-9a-f]{32}))", [p](const httplib::Request& q, httplib::Response& r) { p->File(q, r); });
    routes.Get(R"(/ui/img/([0-9]+))", [p](const httplib::Request& q, httplib::Response& r) { p->Image(q, r); });
    routes.set_payload_max_length(std::max(impl_->options.maxUploadBytes, impl_->options.maxEventBytes));
    impl_->sweeper = std::thread([p] { p->Sweep(); });
}

TSessionHost::~TSessionHost() {
    {
        std::lock_guard lock(impl_->stopLock);
        impl_->stopping = true;
    }
    impl_->stopSignal.notify_all();
    if (impl_->sweeper.joinable()) impl_->sweeper.join();
    std::vector<std::shared_ptr<Entry>> all;
    {
        std::lock_guard lock(impl_->mapLock);
        for (auto& [id, e] : impl_->sessions) all.push_back(e);
    }
    for (auto& e : all) {
        std::lock_guard lock(e->mutex);
        impl_->End(*e);
    }
}

size_t TSessionHost::SessionCount() const {
    std::lock_guard lock(impl_->mapLock);
    return impl_->sessions.size();
}

void TSessionHost::ExpireIdleSessions() { impl_->ExpireIdle(); }

}  // namespace tallyra::ui
