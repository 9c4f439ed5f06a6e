#include "platform/ui/SessionHost.h"

#include <malloc.h>

#include <atomic>
#include <charconv>
#include <limits>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include "platform/http/WebServer.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Text.h"
#include "platform/ui/SessionCore.h"

namespace tallyra::ui {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
using http::Call;
using http::Request;
using http::Response;

namespace {

constexpr const char* kCookie = "tallyra_sid";

struct Entry {
    std::string id;
    std::string token;
    std::string address;
    bool anonymous = true;  // nobody has logged in (the id was never renewed)
    std::unique_ptr<TUniSession> session;
    std::mutex mutex;  // one request of the session at a time
    std::atomic<Clock::rep> lastActive{0};
    int64_t lastSeq = 0;
    std::string lastAnswer;
    bool ended = false;

    // The session's own queue: requests wait here, not on a thread.
    std::mutex queueLock;
    std::deque<std::function<void()>> queue;
    bool draining = false;

    std::atomic<Clock::rep> lastBadRequestLog{0};

    // The upload controls the session shows now, with their limits, as its last request
    // left them: read by the upload route before it reads a body, without the session's lock.
    std::mutex uploadLock;
    std::unordered_map<int, uint64_t> uploadLimits;

    void Touch() { lastActive = Clock::now().time_since_epoch().count(); }
    bool UploadLimit(int64_t id, uint64_t& limit) {
        std::lock_guard lock(uploadLock);
        auto it = uploadLimits.find(int(id));
        if (id > std::numeric_limits<int32_t>::max() || it == uploadLimits.end()) return false;
        limit = it->second;
        return true;
    }
};

// Room for the parts of an upload besides the file: its boundaries, names, id and number.
constexpr size_t kUploadFramingBytes = 16 * 1024;

// The control an upload names in its address ("/ui/upload?id=12"); false when there is none.
bool UploadIdOf(const Request& req, int64_t& id) {
    for (const std::string& part : SplitText(req.query, '&'))
        if (part.rfind("id=", 0) == 0) return detail::ParseSequence(std::string_view(part).substr(3), id);
    return false;
}

std::string CookieValue(const Request& req, std::string_view name) {
    std::string header = req.Header("Cookie");
    for (const std::string& part : SplitText(header, ';')) {
        std::string p = TrimCopy(part);
        size_t eq = p.find('=');
        if (eq != std::string::npos && p.compare(0, eq, name) == 0) return p.substr(eq + 1);
    }
    return {};
}

void NoStore(Response& res) { res.SetHeader("Cache-Control", "no-store"); }

// An answer already written as JSON text.
void SendJsonText(Response& res, int status, std::string body) {
    res.status = status;
    NoStore(res);
    res.SetContent(std::move(body), "application/json; charset=utf-8");
}

void SendJson(Response& res, int status, const json& body) {
    SendJsonText(res, status, body.dump(-1, ' ', false, json::error_handler_t::replace));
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

// Documents the browser may show with their own type: PDFs, pictures and the program's
// download kinds. Anything else (markup, scripts, vector pictures) could run in our origin
// and goes out as an opaque attachment.
bool KnownDocumentKind(const std::filesystem::path& file) {
    std::string ext = LowerAscii(file.extension().string());
    for (const char* known : {".pdf", ".png", ".jpg", ".jpeg", ".gif", ".bmp", ".xls", ".xlsx", ".csv", ".txt"})
        if (ext == known) return true;
    return false;
}

}  // namespace

struct TSessionHost::Impl {
    Impl(http::WebServer& s, Factory f, TSessionHostOptions o) : server(s), factory(std::move(f)), options(std::move(o)) {}

    http::WebServer& server;
    Factory factory;
    TSessionHostOptions options;
    mutable std::mutex mapLock;
    std::unordered_map<std::string, std::shared_ptr<Entry>> sessions;
    size_t anonymousTotal = 0;
    std::unordered_map<std::string, size_t> anonymousByAddress;
    std::thread sweeper;
    std::mutex stopLock;
    std::condition_variable stopSignal;
    bool stopping = false;

    std::shared_ptr<Entry> FindByCookie(const Request& req) {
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

    // The caller holds mapLock.
    void NoLongerAnonymous(Entry& e) {
        if (!e.anonymous) return;
        e.anonymous = false;
        --anonymousTotal;
        auto it = anonymousByAddress.find(e.address);
        if (it != anonymousByAddress.end() && --it->second == 0) anonymousByAddress.erase(it);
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
            NoLongerAnonymous(e);
        }
        try {
            detail::TEventScope scope(*e.session);
            e.session->CloseAllForms();
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "tallyra-web: ending a session: %s\n", ex.what());
        }
        e.session.reset();
    }

    // A malformed request of a session is logged, at most once a minute per session.
    void LogBadRequest(Entry& e, const Request& req) {
        auto now = Clock::now().time_since_epoch().count();
        auto last = e.lastBadRequestLog.load();
        if (last != 0 && now - last < std::chrono::duration_cast<Clock::duration>(std::chrono::minutes(1)).count()) return;
        if (!e.lastBadRequestLog.compare_exchange_strong(last, now)) return;
        std::fprintf(stderr, "tallyra-web: malformed %s from %s (further ones this minute are not logged)\n",
                     req.path.c_str(), e.address.c_str());
    }

    // Checks the common conditions of a session request; sends the refusal and returns
    // null when they fail. The body's size was bounded by the route before it was read.
    std::shared_ptr<Entry> Admit(const Request& req, Response& res) {
        if (req.Header("X-Requested-With") != "tallyra") {
            SendJson(res, 400, {{"error", "bad request"}});
            return nullptr;
        }
        auto entry = FindByCookie(req);
        if (!entry) {
            SendJson(res, 410, {{"restart", true}});
            return nullptr;
        }
        if (!SecretsEqual(req.Header("X-Tallyra-Token"), entry->token)) {
            // The cookie now names another session: this page's session was taken over by
            // a page opened later in the same browser.
            SendJson(res, 403, {{"error", "forbidden"}, {"takenOver", !req.Header("X-Tallyra-Token").empty()}});
            return nullptr;
        }
        return entry;
    }

    // Queues a request of the session; it runs when those before it have. A full queue
    // refuses at once.
    void Enqueue(const std::shared_ptr<Entry>& e, const std::shared_ptr<Call>& call, std::function<void()> job) {
        {
            std::lock_guard lock(e->queueLock);
            if (e->queue.size() >= options.maxPendingPerSession) {
                call->response.SetHeader("Retry-After", "1");
                SendJson(call->response, 429, {{"error", "busy"}});
                call->Finish();
                return;
            }
            e->queue.push_back(std::move(job));
            if (e->draining) return;
            e->draining = true;
        }
        for (;;) {
            std::function<void()> next;
            {
                std::lock_guard lock(e->queueLock);
                if (e->queue.empty()) {
                    e->draining = false;
                    return;
                }
                next = std::move(e->queue.front());
                e->queue.pop_front();
            }
            next();
        }
    }

    // After a request: a restart ends the session, a renewal gives it a new id.
    void AfterRequest(Entry& e, Response& res) {
        if (!e.session) return;
        auto& core = detail::TSessionCore::Of(*e.session);
        {
            auto limits = core.UploadLimits();
            std::lock_guard lock(e.uploadLock);
            e.uploadLimits = std::move(limits);
        }
        if (core.restart) {
            res.SetHeader("Set-Cookie", Cookie("", true));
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
            NoLongerAnonymous(e);
            res.SetHeader("Set-Cookie", Cookie(newId));
        }
        e.Touch();
    }

    // Registers a new session unless the caps on sessions without a login are reached.
    bool Register(const std::shared_ptr<Entry>& e) {
        std::lock_guard lock(mapLock);
        size_t& mine = anonymousByAddress[e->address];
        if (anonymousTotal >= options.maxAnonymousSessions || mine >= options.maxAnonymousPerAddress) {
            if (mine == 0) anonymousByAddress.erase(e->address);
            return false;
        }
        ++mine;
        ++anonymousTotal;
        sessions[e->id] = e;
        return true;
    }

    void Start(const Request& req, Response& res) {
        if (req.Header("X-Requested-With") != "tallyra") {
            SendJson(res, 400, {{"error", "bad request"}});
            return;
        }
        // A page loaded again ends the session it had; a page that cannot show the token
        // of the cookie's session (another window of the browser) leaves it alone.
        if (auto old = FindByCookie(req)) {
            std::string token = req.Header("X-Tallyra-Token");
            if (!token.empty() && SecretsEqual(token, old->token)) {
                std::lock_guard lock(old->mutex);
                End(*old);
            }
        }
        // A peer that cannot be named is nobody's: never taken for the server's own computer.
        if (req.remoteAddress.empty()) {
            SendJson(res, 400, {{"error", "bad request"}});
            return;
        }
        auto e = std::make_shared<Entry>();
        e->id = detail::TSessionCore::RandomHex(16);
        e->token = detail::TSessionCore::RandomHex(16);
        e->address = req.remoteAddress;
        e->Touch();
        TSessionStart start{e->address, options.tempFolder / ("s" + detail::TSessionCore::RandomHex(8)),
                            req.Header(kSetupKeyHeader),
                            req.HasHeader("Forwarded") || req.HasHeader("X-Forwarded-For")};
        std::lock_guard lock(e->mutex);
        if (!Register(e)) {
            res.SetHeader("Retry-After", "60");
            SendJson(res, 503, {{"error", "busy"}, {"retryAfter", 60}});
            return;
        }
        std::string answer;
        try {
            e->session = factory(std::move(start));
            answer = detail::TSessionCore::Of(*e->session).StartText({{"seq", 0}, {"token", e->token}});
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "tallyra-web: starting a session: %s\n", ex.what());
            if (e->session) End(*e);
            else {
                std::lock_guard mlock(mapLock);
                sessions.erase(e->id);
                NoLongerAnonymous(*e);
            }
            SendJson(res, 500, {{"error", "error"}});
            return;
        }
        res.SetHeader("Set-Cookie", Cookie(e->id));
        AfterRequest(*e, res);
        SendJsonText(res, 200, std::move(answer));
    }

    void Event(std::shared_ptr<Call> call) {
        auto e = Admit(call->request, call->response);
        if (!e) return call->Finish();
        json request = json::parse(call->request.body, nullptr, false);
        if (request.is_discarded() || !detail::ValidEventRequest(request)) {
            LogBadRequest(*e, call->request);
            SendJson(call->response, 400, {{"error", "bad request"}});
            return call->Finish();
        }
        int64_t seq = request["seq"].get<int64_t>();
        Enqueue(e, call, [this, e, call, request = std::move(request), seq] {
            std::lock_guard lock(e->mutex);
            AnswerInOrder(*e, call->response, seq, [&] {
                return detail::TSessionCore::Of(*e->session).EventText(request, {{"seq", seq}});
            });
            call->Finish();
        });
    }

    // Runs one numbered request of the session (the caller holds its lock): a retry of the
    // last one gets the kept answer again, an older one is refused, a newer one runs and its
    // answer is kept for a retry.
    template <class Produce>
    void AnswerInOrder(Entry& e, Response& res, int64_t seq, Produce produce) {
        if (e.ended) {
            SendJson(res, 410, {{"restart", true}});
            return;
        }
        if (seq == e.lastSeq && !e.lastAnswer.empty()) {
            NoStore(res);
            res.SetContent(e.lastAnswer, "application/json; charset=utf-8");
            return;
        }
        if (seq <= e.lastSeq) {
            SendJson(res, 409, {{"error", "out of order"}});
            return;
        }
        // A producer either writes the answer's text with its number or gives its tree.
        if constexpr (std::is_same_v<decltype(produce()), std::string>) {
            e.lastAnswer = produce();
        } else {
            json answer = produce();
            answer["seq"] = seq;
            e.lastAnswer = answer.dump(-1, ' ', false, json::error_handler_t::replace);
        }
        e.lastSeq = seq;
        AfterRequest(e, res);
        NoStore(res);
        res.SetContent(e.lastAnswer, "application/json; charset=utf-8");
    }

    void Rows(std::shared_ptr<Call> call) {
        auto e = Admit(call->request, call->response);
        if (!e) return call->Finish();
        json request = json::parse(call->request.body, nullptr, false);
        if (request.is_discarded() || !detail::ValidRowsRequest(request)) {
            LogBadRequest(*e, call->request);
            SendJson(call->response, 400, {{"error", "bad request"}});
            return call->Finish();
        }
        Enqueue(e, call, [this, e, call, request = std::move(request)] {
            std::lock_guard lock(e->mutex);
            if (e->ended) {
                SendJson(call->response, 410, {{"restart", true}});
            } else {
                json answer = detail::TSessionCore::Of(*e->session)
                                  .Rows(request["id"].get<int>(), request["start"].get<int>(), request["count"].get<int>());
                AfterRequest(*e, call->response);
                SendJson(call->response, 200, answer);
            }
            call->Finish();
        });
    }

    void Upload(std::shared_ptr<Call> call) {
        auto e = Admit(call->request, call->response);
        if (!e) return call->Finish();
        auto parts = http::ParseMultipart(call->request);
        const http::FormPart *file = nullptr, *idPart = nullptr, *seqPart = nullptr;
        if (parts)
            for (const auto& p : *parts) {
                if (p.name == "file") file = &p;
                if (p.name == "id") idPart = &p;
                if (p.name == "seq") seqPart = &p;
            }
        int64_t seq = 0, id = 0, named = -1;
        if (!file || !idPart || !seqPart || !detail::ParseSequence(seqPart->content, seq) ||
            !detail::ParseSequence(idPart->content, id) || id > std::numeric_limits<int32_t>::max() ||
            !UploadIdOf(call->request, named) || named != id) {
            LogBadRequest(*e, call->request);
            SendJson(call->response, 400, {{"error", "bad request"}});
            return call->Finish();
        }
        auto shared = std::make_shared<std::vector<http::FormPart>>(std::move(*parts));
        Enqueue(e, call, [this, e, call, shared, file, id, seq] {
            std::lock_guard lock(e->mutex);
            AnswerInOrder(*e, call->response, seq, [&] {
                return detail::TSessionCore::Of(*e->session).Upload(int(id), file->filename, file->content);
            });
            call->Finish();
        });
    }

    // A GET of the cookie's session (a download, a picture): runs body in the session's
    // queue; 404 when there is no such session.
    template <class Body>
    void WithCookieSession(std::shared_ptr<Call> call, Body body) {
        auto e = FindByCookie(call->request);
        call->response.status = 404;
        if (!e) return call->Finish();
        Enqueue(e, call, [e, call, body = std::move(body)] {
            std::lock_guard lock(e->mutex);
            if (!e->ended) {
                call->response.status = 200;
                body(*e, call->request, call->response);
            }
            call->Finish();
        });
    }

    static void File(Entry& e, const Request& req, Response& res) {
        auto served = detail::TSessionCore::Of(*e.session).FindFile(req.matches[1]);
        std::ifstream in(served ? served->path : std::filesystem::path(), std::ios::binary);
        if (!served || !in) {
            res.status = 404;
            return;
        }
        std::ostringstream s;
        s << in.rdbuf();
        NoStore(res);
        bool known = KnownDocumentKind(served->path);
        res.SetHeader("Content-Disposition", Disposition(known && served->inlineView, served->name));
        // A served document never runs script in our origin, whatever it holds.
        res.SetHeader("Content-Security-Policy", "sandbox");
        res.SetHeader("X-Content-Type-Options", "nosniff");
        res.SetHeader("Referrer-Policy", "same-origin");
        res.SetContent(s.str(), known ? http::MimeType(served->path) : "application/octet-stream");
        e.Touch();
    }

    // Only the picture of an image widget the user can see now.
    static void Image(Entry& e, const Request& req, Response& res) {
        auto& core = detail::TSessionCore::Of(*e.session);
        int id = 0;
        const std::string& text = req.matches[1];
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
        auto* image = ec == std::errc() ? dynamic_cast<TUniImage*>(core.Find(id)) : nullptr;
        if (!image || !image->Showing() || image->PictureBytes().empty()) {
            res.status = 404;
            return;
        }
        res.SetHeader("Cache-Control", "private, max-age=3600");
        res.SetContent(image->PictureBytes(), image->MimeType());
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
        size_t ended = 0;
        for (auto& e : idle) {
            std::unique_lock lock(e->mutex, std::try_to_lock);
            if (lock.owns_lock() && e->lastActive.load() < limit) End(*e), ++ended;
        }
        // What the ended sessions held was spread over the allocator's per-thread arenas,
        // which keep freed pages for reuse: hand them back to the system, so that a wave of
        // visitors does not leave the process at its peak.
        if (ended > 0) malloc_trim(0);
    }
};

TSessionHost::TSessionHost(http::WebServer& server, Factory factory, TSessionHostOptions options)
    : impl_(std::make_unique<Impl>(server, std::move(factory), std::move(options))) {
    std::filesystem::create_directories(impl_->options.tempFolder);
    Impl* p = impl_.get();
    size_t eventBytes = impl_->options.maxEventBytes;
    server.Post("/ui/start", [p](const Request& q, Response& r) { p->Start(q, r); }, eventBytes);
    // A request of no session of ours is refused before its body is read.
    auto admit = [p](const Request& q, size_t&) -> std::optional<Response> {
        Response r;
        if (p->Admit(q, r)) return std::nullopt;
        return r;
    };
    server.PostAsync("/ui/event", [p](std::shared_ptr<Call> c) { p->Event(std::move(c)); }, eventBytes, admit);
    server.PostAsync("/ui/rows", [p](std::shared_ptr<Call> c) { p->Rows(std::move(c)); }, eventBytes, admit);
    // An upload is admitted only for an upload control the session shows now, within that
    // control's own limit, before a byte of its body is read or counted against the server's
    // budget: a visitor with no upload control cannot hold the budget with promised bodies.
    auto admitUpload = [p](const Request& q, size_t& maxBody) -> std::optional<Response> {
        Response r;
        auto e = p->Admit(q, r);
        if (!e) return r;
        int64_t id = 0;
        uint64_t limit = 0;
        if (!UploadIdOf(q, id) || !e->UploadLimit(id, limit)) {
            SendJson(r, 403, {{"error", "forbidden"}});
            return r;
        }
        maxBody = size_t(std::min<uint64_t>(maxBody, limit + kUploadFramingBytes));
        return std::nullopt;
    };
    server.PostAsync("/ui/upload", [p](std::shared_ptr<Call> c) { p->Upload(std::move(c)); },
                     impl_->options.maxUploadBytes, admitUpload);
    server.GetAsync(R"(/ui/file/([0-9a-f]{32}))", [p](std::shared_ptr<Call> c) { p->WithCookieSession(std::move(c), &Impl::File); });
    server.GetAsync(R"(/ui/img/([0-9]{1,9}))", [p](std::shared_ptr<Call> c) { p->WithCookieSession(std::move(c), &Impl::Image); });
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
