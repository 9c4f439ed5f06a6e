#include "platform/http/WebServer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/rtl/Text.h"

namespace tallyra::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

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

bool IsPictureName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!std::isalnum((unsigned char)c) && c != '_' && c != '-') return false;
    return true;
}

std::string MachineName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return LowerAscii(name);
}

// Every connection needs a descriptor: take the whole allowance the system grants.
void RaiseDescriptorLimit() {
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &lim);
    }
}

struct Route {
    bhttp::verb method;
    std::string literal;  // a pattern without special characters is compared as text
    std::regex pattern;
    AsyncHandler handler;
    size_t maxBody;
    HeaderCheck check;
};

AsyncHandler Synchronous(Handler h) {
    return [h = std::move(h)](std::shared_ptr<Call> call) {
        h(call->request, call->response);
        call->Finish();
    };
}

}  // namespace

// What the deadline sweeper needs of a connection: the time by which what it waits for
// must have come (steady clock, nanoseconds) and its socket.
struct Watched {
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
    std::atomic<int64_t> deadline{kNever};
    // A request that has begun to arrive is answered 408 when it comes too slowly, rather
    // than dropped: the client must be able to tell that it did not run. Only the reading
    // side of its socket is shut then, and `late` tells the connection why its read ended.
    std::atomic<bool> answerIfLate{false};
    std::atomic<bool> late{false};
    int fd = -1;

    static int64_t Now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void ExpiresAt(int64_t when, bool answer = false) {
        late.store(false, std::memory_order_relaxed);
        answerIfLate.store(answer, std::memory_order_relaxed);
        deadline.store(when, std::memory_order_relaxed);
    }
    void ExpiresAfter(std::chrono::nanoseconds wait, bool answer = false) { ExpiresAt(Now() + wait.count(), answer); }
    void ExpiresNever() { deadline.store(kNever, std::memory_order_relaxed); }
    // The deadline has passed: ends what the connection waits for.
    void Expire() {
        const bool answer = answerIfLate.load(std::memory_order_relaxed);
        ExpiresNever();
        if (answer) late.store(true, std::memory_order_relaxed);
        ::shutdown(fd, answer ? SHUT_RD : SHUT_RDWR);
    }
};

// How often the deadlines are looked at: they hold to within this.
constexpr std::chrono::milliseconds kSweepInterval{250};

// A lane: an I/O context and the thread that owns it. Each connection is dealt to a lane
// when it is accepted, and is read, handled and answered there: a request wakes one
// thread and no other. A handler that takes long would hold up the lane's other
// connections, so when every thread serving a lane has been inside a handler for a while
// with none finished, the server lends the lane a spare thread until one of its own is
// free again (see WebServer::Impl::WatchLanes).
struct Lane {
    asio::io_context ioc;             // locking: lent threads and answers of other lanes use it too
    std::atomic<int> runners{0};      // threads serving the lane now
    std::atomic<int> handling{0};     // of them, inside a handler
    std::atomic<uint64_t> handled{0}; // handlers finished
    uint64_t seen = 0;                // `handled` at the last look (the watch thread's own)
    bool waitingForSpare = false;     // under spareLock
};

// How long a lane may be held up before it is lent a spare thread.
constexpr std::chrono::milliseconds kLendAfter{10};

struct WebServer::Impl {
    Impl(const WebServerOptions& o, int laneCount) : options(o), lanes(MakeLanes(laneCount)), ioc(lanes[0]->ioc) {}

    static std::vector<std::unique_ptr<Lane>> MakeLanes(int n) {
        std::vector<std::unique_ptr<Lane>> v;
        for (int i = 0; i < std::max(1, n); ++i) v.push_back(std::make_unique<Lane>());
        return v;
    }

    const WebServerOptions& options;
    // Connections outlive their last handler inside the I/O context: what they use on
    // their way out is declared before it.
    std::mutex countLock;
    size_t connections = 0;
    size_t bodyBytesInFlight = 0;
    std::unordered_map<std::string, size_t> perAddress;
    std::unordered_map<std::string, size_t> bodyBytesPerAddress;  // under countLock
    std::mutex watchLock;
    std::unordered_set<Watched*> watched;
    std::optional<asio::ssl::context> tls;
    std::vector<Route> routes;
    std::string indexPage, pagePolicy;
    // The thread that reads a request runs its handler and writes the answer itself, with
    // no hand-over to another thread. Slow and idle clients hold no thread: they are only
    // waits registered with their lane. The first lane also accepts and sweeps.
    std::vector<std::unique_ptr<Lane>> lanes;
    asio::io_context& ioc;
    size_t nextLane = 0;
    tcp::acceptor acceptor{ioc};
    asio::steady_timer sweeper{ioc};
    std::atomic<bool> running{false}, stopped{false};
    std::vector<std::thread> threads;
    // Spare threads wait here for a lane that is held up.
    std::mutex spareLock;
    std::condition_variable spareWake, watchWake;
    std::deque<Lane*> heldUp;
    // Stop may be called from a signal handler: it only writes a byte here, and the I/O
    // context does the rest.
    int wakePipe[2] = {-1, -1};
    std::optional<asio::posix::stream_descriptor> wake;
    char wakeByte = 0;

    // Counts a connection against the caps; false when it is over one of them.
    bool Admit(const std::string& address) {
        std::lock_guard lock(countLock);
        size_t& mine = perAddress[address];
        if (connections >= options.maxConnections || mine >= options.maxConnectionsPerAddress) {
            if (mine == 0) perAddress.erase(address);
            return false;
        }
        ++connections;
        ++mine;
        return true;
    }
    // Counts a large body against the budget and its address's share; false when over.
    bool ReserveBody(const std::string& address, size_t bytes) {
        std::lock_guard lock(countLock);
        const size_t share =
            options.maxBodyBytesPerAddress ? options.maxBodyBytesPerAddress : options.maxBodyBytesInFlight / 4;
        size_t& mine = bodyBytesPerAddress[address];
        if (bodyBytesInFlight + bytes > options.maxBodyBytesInFlight || mine + bytes > share) {
            if (mine == 0) bodyBytesPerAddress.erase(address);
            return false;
        }
        bodyBytesInFlight += bytes;
        mine += bytes;
        return true;
    }
    void ReleaseBody(const std::string& address, size_t bytes) {
        std::lock_guard lock(countLock);
        bodyBytesInFlight -= bytes;
        auto it = bodyBytesPerAddress.find(address);
        if (it != bodyBytesPerAddress.end() && (it->second -= bytes) == 0) bodyBytesPerAddress.erase(it);
    }
    void Leave(const std::string& address) {
        std::lock_guard lock(countLock);
        --connections;
        auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
    }

    const Route* FindRoute(bhttp::verb method, const std::string& path, std::smatch& m, bool& pathKnown) const {
        pathKnown = false;
        for (const Route& r : routes) {
            if (!r.literal.empty() ? path != r.literal : !std::regex_match(path, m, r.pattern)) continue;
            pathKnown = true;
            if (r.method == method) return &r;
        }
        return nullptr;
    }

    void Watch(Watched* w) {
        std::lock_guard lock(watchLock);
        watched.insert(w);
    }
    void Unwatch(Watched* w) {
        std::lock_guard lock(watchLock);
        watched.erase(w);
    }

    void Accept();
    void Sweep();
    void WatchLanes();
    void LendSpare();
    template <class Stream>
    void Start(Lane& lane, Stream stream, std::string address);
};

namespace {

// One connection: reads a request within its limits, runs its handler, writes the answer,
// and waits for the next while the connection is kept alive. Its steps follow one another
// (never two at once) on its lane; an answer that comes later from another thread (a
// session's queue) is written from that thread. There are no
// timers per read or write: each step sets the connection's deadline, and the server's
// sweeper shuts down a socket whose deadline has passed, which ends the step.
template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>>, Watched {
public:
    Connection(WebServer::Impl& server, Lane& lane, Stream stream, std::string address)
        : server_(server), opt_(server.options), lane_(lane), stream_(std::move(stream)), address_(std::move(address)),
          buffer_(opt_.maxHeaderBytes + 4096) {
        fd = Lowest().native_handle();
        server_.Watch(this);
    }
    ~Connection() {
        // Unwatched before the socket closes: the sweeper never sees a descriptor that
        // may already belong to another connection.
        server_.Unwatch(this);
        ReleaseBody();
        server_.Leave(address_);
    }

    void Run() {
        if constexpr (kTls) {
            ExpiresAfter(opt_.headerTimeout);
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code ec) {
                                        if (ec) return self->Close();
                                        self->WaitForRequest();
                                    });
        } else {
            WaitForRequest();
        }
    }

    // The handler's answer, from the thread that finished it: nothing else of this
    // connection runs meanwhile.
    void Answer(Response res, bool keepAlive) {
        ReleaseBody();
        Write(std::move(res), keepAlive);
    }

private:
    static constexpr bool kTls = !std::is_same_v<Stream, tcp::socket>;

    tcp::socket& Lowest() {
        if constexpr (kTls) return stream_.next_layer();
        else return stream_;
    }

    // A kept-alive connection may wait for its next request up to the idle time; from
    // the first byte on, the whole header must arrive within the header deadline.
    void WaitForRequest() {
        parser_.emplace();
        parser_->header_limit(std::uint32_t(opt_.maxHeaderBytes));
        // The route sets the body's limit; a declared length is judged against it then.
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        // A request already sent behind the last one is taken up on the lane (this may be
        // another lane's thread, answering for a session).
        if (buffer_.size() > 0)
            return asio::post(lane_.ioc, [self = this->shared_from_this()] { self->ReadHeader(); });
        ExpiresAfter(opt_.idleTimeout);
        stream_.async_read_some(buffer_.prepare(4096), [self = this->shared_from_this()](beast::error_code ec, size_t n) {
            if (ec) return self->Failed(ec);
            self->buffer_.commit(n);
            self->ReadHeader();
        });
    }

    // Parses what has already arrived, with no trip through the I/O context; false after
    // a refusal.
    bool Feed() {
        beast::error_code ec;
        while (buffer_.size() > 0 && !parser_->is_done()) {
            size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec == bhttp::error::need_more) return true;
            if (ec == bhttp::error::body_limit) return Refuse(413, "Request too large"), false;
            if (ec) return Failed(ec), false;
            if (used == 0 || (!parser_->eager() && parser_->is_header_done())) break;
        }
        return true;
    }

    void ReadHeader() {
        if (!Feed()) return;
        if (parser_->is_header_done()) return HeaderDone();
        ExpiresAfter(opt_.headerTimeout, true);
        bhttp::async_read_header(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->Failed(ec);
            self->HeaderDone();
        });
    }

    void HeaderDone() {
        auto& req = parser_->get();
        if (req.version() != 11 && req.version() != 10) return Refuse(505, "HTTP version not supported");
        http10_ = req.version() == 10;
        std::string host(req[bhttp::field::host]);
        if (req.count(bhttp::field::host) != 1 || !HostAllowed(host, opt_.hosts))
            return Refuse(421, "Misdirected request");
        // Compressed bodies could unfold into anything; no client of ours sends them.
        if (req.count(bhttp::field::content_encoding) &&
            !SameText(TrimCopy(std::string(req[bhttp::field::content_encoding])), "identity"))
            return Refuse(415, "Content-Encoding is not accepted");
        if (req.count(bhttp::field::transfer_encoding) &&
            !SameText(TrimCopy(std::string(req[bhttp::field::transfer_encoding])), "chunked"))
            return Refuse(501, "Transfer-Encoding is not supported");

        path_ = std::string(req.target());
        query_.clear();
        if (size_t q = path_.find('?'); q != std::string::npos) {
            query_ = path_.substr(q + 1);
            path_.resize(q);
        }
        bool pathKnown = false;
        route_ = server_.FindRoute(req.method(), path_, matches_, pathKnown);
        if (!route_) return Refuse(pathKnown ? 405 : 404, pathKnown ? "Method not allowed" : "Not found");
        if (req.method() == bhttp::verb::post && !SameOrigin(req, host))
            return Refuse(403, "Cross-origin request refused");

        size_t limit = route_->maxBody ? route_->maxBody : opt_.defaultBodyBytes;
        if (route_->check) {
            Request head;
            head.method = std::string(req.method_string());
            head.path = path_;
            head.query = query_;
            for (const auto& f : req) head.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
            head.remoteAddress = address_;
            size_t allowed = limit;
            if (auto refusal = route_->check(head, allowed)) {
                parser_.reset();
                return Write(std::move(*refusal), false);
            }
            limit = std::min(limit, allowed);
        }
        auto length = parser_->content_length();
        if (length && *length > limit) return Refuse(413, "Request too large");
        if (!ReserveBody(length.value_or(limit))) return Refuse(503, "Busy: try again shortly");
        parser_->body_limit(limit);
        if (parser_->is_done()) return Dispatch();
        if (SameText(std::string(req[bhttp::field::expect]), "100-continue")) {
            auto cont = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_, req.version());
            ExpiresAfter(opt_.writeTimeout);
            bhttp::async_write(stream_, *cont, [self = this->shared_from_this(), cont, limit](beast::error_code ec, size_t) {
                if (ec) return self->Failed(ec);
                self->ReadBody(limit);
            });
            return;
        }
        ReadBody(limit);
    }

    // A small body costs no more than a header does, and has as long to come: a client may
    // well send it in a second write, a moment behind. A large one holds a share of the
    // server's body budget, so it must keep a minimum rate from its first second on: each
    // arrival moves the deadline to the moment by which the bytes so far would have come
    // at that rate, so a client that declares a large body and then sends nothing, or
    // trickles it, gives its share back within about a second of falling behind, whatever
    // length it declared.
    void ReadBody(size_t) {
        parser_->eager(true);
        if (!Feed()) return;
        if (parser_->is_done()) return Dispatch();
        bodyStart_ = Now();
        bodyReceived_ = 0;
        ReadMoreBody();
    }
    void ReadMoreBody() {
        if (reserved_ == 0) {
            ExpiresAt(bodyStart_ + std::chrono::nanoseconds(opt_.headerTimeout).count(), true);
        } else {
            const int64_t perByte = 1'000'000'000 / int64_t(std::max<size_t>(1, opt_.minBodyBytesPerSecond));
            ExpiresAt(bodyStart_ + std::chrono::nanoseconds(opt_.bodyGrace).count() + int64_t(bodyReceived_) * perByte,
                      true);
        }
        bhttp::async_read_some(stream_, buffer_, *parser_,
                               [self = this->shared_from_this()](beast::error_code ec, size_t n) {
                                   if (ec == bhttp::error::body_limit) return self->Refuse(413, "Request too large");
                                   if (ec) return self->Failed(ec);
                                   self->bodyReceived_ += n;
                                   if (self->parser_->is_done()) return self->Dispatch();
                                   self->ReadMoreBody();
                               });
    }

    // A POST must come from a page of this server: its Origin (or, lacking one, its
    // Referer) is this server's own origin.
    bool SameOrigin(const bhttp::request<bhttp::string_body>& req, const std::string& host) const {
        std::string own = std::string(kTls ? "https://" : "http://") + LowerAscii(host);
        if (req.count(bhttp::field::origin)) return LowerAscii(std::string(req[bhttp::field::origin])) == own;
        if (req.count(bhttp::field::referer)) {
            std::string referer = std::string(req[bhttp::field::referer]);
            return referer.size() > own.size() && LowerAscii(referer.substr(0, own.size())) == own &&
                   referer[own.size()] == '/';
        }
        return false;
    }

    // A body larger than the default limit counts against the server's budget, and its
    // address's share of it, from its header until its handler has answered.
    bool ReserveBody(size_t bytes) {
        if (bytes <= opt_.defaultBodyBytes) return true;
        if (!server_.ReserveBody(address_, bytes)) return false;
        reserved_ = bytes;
        return true;
    }
    void ReleaseBody() {
        if (reserved_) server_.ReleaseBody(address_, reserved_);
        reserved_ = 0;
    }

    struct CallImpl : Call {
        std::shared_ptr<Connection> conn;
        bool keepAlive = true;
        std::atomic<bool> finished{false};
        void Finish() override {
            if (finished.exchange(true)) return;
            request.body = std::string();  // the answer no longer needs it
            conn->Answer(std::move(response), keepAlive);
        }
        ~CallImpl() override {
            if (!finished) {
                response = Response{};
                response.status = 500;
                response.SetContent("Error", "text/plain; charset=utf-8");
                Finish();
            }
        }
    };

    void Dispatch() {
        auto msg = parser_->release();
        parser_.reset();
        auto call = std::make_shared<CallImpl>();
        call->conn = this->shared_from_this();
        call->keepAlive = msg.keep_alive();
        Request& r = call->request;
        r.method = std::string(msg.method_string());
        for (const auto& m : matches_) r.matches.push_back(m.str());
        r.path = std::move(path_);
        r.query = std::move(query_);
        for (const auto& f : msg) r.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
        r.body = std::move(msg.body());
        r.remoteAddress = address_;
        ExpiresNever();  // a handler may take its time
        ++lane_.handling;
        try {
            route_->handler(call);
        } catch (const std::exception& e) {
            // The text stays in the server's log: an answer never carries it.
            std::fprintf(stderr, "tallyra-web: %s %s: %s\n", call->request.method.c_str(), call->request.path.c_str(),
                         e.what());
            call->response = Response{};
            call->response.status = 500;
            call->response.SetContent("Error", "text/plain; charset=utf-8");
            call->Finish();
        }
        --lane_.handling;
        ++lane_.handled;
    }

    // The server's own refusal; the rest of the request is not read, so the connection
    // closes after it.
    void Refuse(int status, const char* text) {
        Response res;
        res.status = status;
        res.SetContent(std::string(text) + "\n", "text/plain; charset=utf-8");
        parser_.reset();
        ReleaseBody();
        Write(std::move(res), false);
    }

    void Write(Response res, bool keepAlive) {
        if (server_.stopped) return Close();
        body_ = std::move(res.body);
        bool withBody = res.status >= 200 && res.status != 204 && res.status != 304;
        if (!withBody) body_.clear();
        WriteHead(res, keepAlive, withBody);
        size_t sent = 0;
        if constexpr (!kTls) {
            // Most answers fit the socket's buffer: sent at once from this thread, with no
            // completion to wait for (the socket is non-blocking).
            beast::error_code ec;
            std::array<asio::const_buffer, 2> whole{asio::buffer(head_), asio::buffer(body_)};
            sent = Lowest().write_some(whole, ec);
            if (ec && ec != asio::error::would_block && ec != asio::error::try_again) return Close();
            if (sent == head_.size() + body_.size()) return Written(keepAlive);
        }
        std::array<asio::const_buffer, 2> rest{asio::buffer(head_), asio::buffer(body_)};
        if (sent < head_.size()) rest[0] += sent;
        else rest = {asio::const_buffer(), asio::buffer(body_) + (sent - head_.size())};
        ExpiresAfter(opt_.writeTimeout);
        asio::async_write(stream_, rest, [self = this->shared_from_this(), keepAlive](beast::error_code ec, size_t) {
            if (ec) return self->Close();
            self->Written(keepAlive);
        });
    }

    void Written(bool keepAlive) {
        std::string().swap(body_);
        if (head_.capacity() > 4096) std::string().swap(head_);
        if (keepAlive) return WaitForRequest();
        Linger();
    }

    // The status line and headers, written by hand into a buffer the connection keeps:
    // no message object, no stream, nothing allocated for a typical answer.
    void WriteHead(const Response& res, bool keepAlive, bool withBody) {
        head_.clear();
        head_ += "HTTP/1.1 ";
        head_ += std::to_string(res.status);
        head_ += ' ';
        auto reason = bhttp::obsolete_reason(bhttp::int_to_status(unsigned(res.status)));
        head_.append(reason.data(), reason.size());
        head_ += "\r\n";
        bool hasPolicy = false;
        for (const auto& [name, value] : res.headers) {
            // The server frames the answer itself.
            if (SameText(name, "Content-Length") || SameText(name, "Transfer-Encoding") || SameText(name, "Connection"))
                continue;
            Field(name, value);
            hasPolicy = hasPolicy || SameText(name, "Content-Security-Policy");
        }
        if (!hasPolicy) {
            Field("Content-Security-Policy", server_.pagePolicy);
            Field("X-Content-Type-Options", "nosniff");
            Field("Referrer-Policy", "same-origin");
        }
        if (withBody) Field("Content-Length", std::to_string(body_.size()));
        if (!keepAlive) Field("Connection", "close");
        else if (http10_) Field("Connection", "keep-alive");
        head_ += "\r\n";
    }

    // One header line; a line break or other control character in a name or value (a
    // file name, say) would end the header early, so it is left out.
    void Field(std::string_view name, std::string_view value) {
        auto append = [this](std::string_view text) {
            for (char c : text)
                if ((unsigned char)c >= 0x20 || c == '\t') head_ += c;
        };
        append(name);
        head_ += ": ";
        append(value);
        head_ += "\r\n";
    }

    void Failed(beast::error_code ec) {
        // Cut off for coming too slowly: the request did not run, and the client is told.
        if (late.exchange(false, std::memory_order_relaxed) && parser_) return Refuse(408, "Request timed out");
        if (ec == bhttp::error::header_limit) return Refuse(431, "Request header too large");
        if (ec == bhttp::error::body_limit) return Refuse(413, "Request too large");
        if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted ||
            ec == asio::error::connection_reset || ec == asio::error::eof)
            return Close();
        // A malformed request: say so once, then close.
        if (ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category() &&
            ec != bhttp::error::partial_message && parser_)
            return Refuse(400, "Bad request");
        Close();
    }

    // After an answer that ends the connection, the client may still be sending what was
    // not read: a close with unread data would reset the connection and could take the
    // answer with it. Discard a bounded amount for a short while first.
    void Linger() {
        beast::error_code ec;
        Lowest().shutdown(tcp::socket::shutdown_send, ec);
        if (ec) return Close();
        ExpiresAfter(std::chrono::seconds(2));
        lingerBuffer_.resize(16 * 1024);
        Discard();
    }
    void Discard() {
        Lowest().async_read_some(asio::buffer(lingerBuffer_), [self = this->shared_from_this()](beast::error_code ec, size_t n) {
            self->lingered_ += n;
            if (ec || self->lingered_ > 64 * 1024 * 1024) return self->Close();
            self->Discard();
        });
    }

    // Ends the connection; the descriptor itself is closed with the connection object,
    // once nothing refers to it (see ~Connection).
    void Close() {
        ExpiresNever();
        beast::error_code ec;
        Lowest().shutdown(tcp::socket::shutdown_both, ec);
    }

    WebServer::Impl& server_;
    const WebServerOptions& opt_;
    Lane& lane_;
    Stream stream_;
    std::string address_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::string path_, query_;
    std::smatch matches_;
    const Route* route_ = nullptr;
    bool http10_ = false;
    std::string head_, body_;  // the answer being written
    std::vector<char> lingerBuffer_;
    size_t lingered_ = 0;
    size_t reserved_ = 0;    // this request's share of the body budget
    int64_t bodyStart_ = 0;  // when the body began to be read (steady clock, nanoseconds)
    size_t bodyReceived_ = 0;
};

}  // namespace

template <class Stream>
void WebServer::Impl::Start(Lane& lane, Stream stream, std::string address) {
    std::make_shared<Connection<Stream>>(*this, lane, std::move(stream), std::move(address))->Run();
}

void WebServer::Impl::Accept() {
    Lane& lane = *lanes[nextLane++ % lanes.size()];
    acceptor.async_accept(lane.ioc, [this, &lane](beast::error_code ec, tcp::socket socket) {
        if (stopped) return;
        if (!ec) {
            beast::error_code ignored;
            auto peer = socket.remote_endpoint(ignored);
            std::string address = ignored ? std::string() : peer.address().to_string();
            if (!Admit(address)) {
                // Over a cap: the connection is closed at once, before anything is read.
                socket.close(ignored);
            } else {
                // Answers are small and awaited one by one: no waiting to fill packets.
                socket.set_option(tcp::no_delay(true), ignored);
                // Answers are written at once from the thread that has them (see Write).
                socket.non_blocking(true, ignored);
                if (tls) Start(lane, asio::ssl::stream<tcp::socket>(std::move(socket), *tls), std::move(address));
                else Start(lane, std::move(socket), std::move(address));
            }
        } else if (ec == asio::error::no_descriptors) {
            // Out of descriptors: pause briefly rather than spin on the listening socket.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Accept();
    });
}

// Deadlines are looked at a few times a second by one timer rather than armed for every
// read and write: a connection past its deadline has its socket shut down, which ends
// what it was waiting for, and it closes on its own.
void WebServer::Impl::Sweep() {
    sweeper.expires_after(kSweepInterval);
    sweeper.async_wait([this](beast::error_code ec) {
        if (ec || stopped) return;
        int64_t now = Watched::Now();
        {
            std::lock_guard lock(watchLock);
            for (Watched* w : watched)
                if (w->deadline.load(std::memory_order_relaxed) <= now) w->Expire();
        }
        Sweep();
    });
}

// Looks at the lanes every little while (kLendAfter): a lane whose every thread is inside
// a handler, with none finished since the last look, is lent a spare thread.
void WebServer::Impl::WatchLanes() {
    std::unique_lock lock(spareLock);
    while (!stopped) {
        watchWake.wait_for(lock, kLendAfter);
        for (auto& lane : lanes) {
            uint64_t handledNow = lane->handled.load();
            int runners = lane->runners.load();
            bool heldUpNow = runners > 0 && lane->handling.load() >= runners && handledNow == lane->seen;
            lane->seen = handledNow;
            if (heldUpNow && !lane->waitingForSpare) {
                lane->waitingForSpare = true;
                heldUp.push_back(lane.get());
                spareWake.notify_one();
            }
        }
    }
}

// A spare thread serves a held-up lane while every other thread of it is in a handler.
void WebServer::Impl::LendSpare() {
    std::unique_lock lock(spareLock);
    for (;;) {
        spareWake.wait(lock, [this] { return stopped || !heldUp.empty(); });
        if (stopped) return;
        Lane& lane = *heldUp.front();
        heldUp.pop_front();
        lane.waitingForSpare = false;
        lock.unlock();
        ++lane.runners;
        while (!stopped && lane.handling.load() >= lane.runners.load() - 1) lane.ioc.run_one_for(kLendAfter);
        --lane.runners;
        lock.lock();
    }
}

WebServer::WebServer(WebServerOptions options) : options_(std::move(options)) {
    RaiseDescriptorLimit();
    if (options_.hosts.ownName.empty()) options_.hosts.ownName = MachineName();
    // Half the pool are lanes (at most one a core), the rest spares for held-up lanes.
    int threads = std::max(1, options_.threads);
    int cores = std::max(1, int(std::thread::hardware_concurrency()));
    impl_ = std::make_unique<Impl>(options_, std::clamp(threads / 2, 1, cores));
    if (::pipe2(impl_->wakePipe, O_CLOEXEC) != 0) throw std::runtime_error("cannot create the server's wake-up pipe");
    impl_->wake.emplace(impl_->ioc, impl_->wakePipe[0]);
    if (!options_.certFile.empty() && !options_.keyFile.empty() && std::filesystem::exists(options_.certFile) &&
        std::filesystem::exists(options_.keyFile)) {
        impl_->tls.emplace(asio::ssl::context::tls_server);
        impl_->tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                asio::ssl::context::no_tlsv1_1);
        impl_->tls->use_certificate_chain_file(options_.certFile.string());
        impl_->tls->use_private_key_file(options_.keyFile.string(), asio::ssl::context::pem);
    }
    // The page runs only the client's own script; server texts never become markup or script.
    std::string images = "img-src 'self' data: blob:";
    for (const std::string& source : options_.imageSources) images += " " + source;
    impl_->pagePolicy = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; " + images +
                        "; frame-src 'self'; object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'self'";
    impl_->indexPage =
        ReplaceAll(ReadFile(options_.clientFolder / "index.html"), "%PAGE_TITLE%", HtmlEscape(options_.pageTitle));

    Get("/", [this](const Request&, Response& res) {
        res.SetHeader("Cache-Control", "no-store");
        res.SetContent(impl_->indexPage, "text/html; charset=utf-8");
    });
    Get(R"(/imgs/([^/]+))", [this](const Request& req, Response& res) {
        const std::string& name = req.matches[1];
        if (!options_.picturesFolder.empty() && IsPictureName(name))
            for (const char* ext : {".svg", ".bmp", ".png", ".gif", ".jpg", ".BMP", ".PNG", ".GIF", ".JPG"}) {
                auto file = ResolveStaticPath(options_.picturesFolder, "/" + name + ext);
                if (file.empty()) continue;
                res.SetHeader("Cache-Control", "max-age=3600");
                res.SetContent(ReadFile(file), MimeType(file));
                return;
            }
        res.status = 404;
        res.SetContent("Not found", "text/plain");
    });
    Get(R"(/static/(.+))", [this](const Request& req, Response& res) {
        auto file = ResolveStaticPath(options_.clientFolder, "/" + req.matches[1]);
        if (file.empty() || file.filename() == "index.html") {
            res.status = 404;
            res.SetContent("Not found", "text/plain");
            return;
        }
        res.SetHeader("Cache-Control", "no-cache");
        res.SetContent(ReadFile(file), MimeType(file));
    });
}

WebServer::~WebServer() {
    Stop();
    impl_->wake.reset();
    if (impl_->wakePipe[1] >= 0) ::close(impl_->wakePipe[1]);
}

bool WebServer::Tls() const { return impl_->tls.has_value(); }

void WebServer::Get(std::string pattern, Handler handler) { GetAsync(std::move(pattern), Synchronous(std::move(handler))); }

void WebServer::Post(std::string pattern, Handler handler, size_t maxBody) {
    PostAsync(std::move(pattern), Synchronous(std::move(handler)), maxBody);
}

namespace {
std::string Literal(const std::string& pattern) {
    return pattern.find_first_of("()[]{}.*+?\\^$|") == std::string::npos ? pattern : std::string();
}
}  // namespace

void WebServer::GetAsync(std::string pattern, AsyncHandler handler) {
    impl_->routes.push_back({bhttp::verb::get, Literal(pattern), std::regex(pattern), std::move(handler), 0, {}});
}

void WebServer::PostAsync(std::string pattern, AsyncHandler handler, size_t maxBody, HeaderCheck check) {
    impl_->routes.push_back(
        {bhttp::verb::post, Literal(pattern), std::regex(pattern), std::move(handler), maxBody, std::move(check)});
}

bool WebServer::Bind() {
    beast::error_code ec;
    auto address = asio::ip::make_address(options_.host, ec);
    if (ec) return false;
    tcp::endpoint endpoint(address, static_cast<unsigned short>(options_.port));
    impl_->acceptor.open(endpoint.protocol(), ec);
    if (ec) return false;
    impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    impl_->acceptor.bind(endpoint, ec);
    if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        impl_->acceptor.close(ec);
        return false;
    }
    return true;
}

int WebServer::Port() const {
    beast::error_code ec;
    auto endpoint = impl_->acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void WebServer::Serve() {
    if (impl_->stopped || !impl_->acceptor.is_open()) return;
    impl_->wake->async_read_some(asio::buffer(&impl_->wakeByte, 1), [this](beast::error_code, size_t) {
        beast::error_code ec;
        impl_->acceptor.close(ec);
        impl_->sweeper.cancel();
        {
            // Stop has set the flag; taking the lock makes sure no waiting thread misses it.
            std::lock_guard lock(impl_->spareLock);
        }
        impl_->spareWake.notify_all();
        impl_->watchWake.notify_all();
        for (auto& lane : impl_->lanes) lane->ioc.stop();
    });
    impl_->Accept();
    impl_->Sweep();
    impl_->running = true;
    // Handlers still running finish before Serve returns.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    for (auto& lane : impl_->lanes) {
        work.push_back(asio::make_work_guard(lane->ioc));
        lane->runners = 1;
    }
    for (size_t i = 1; i < impl_->lanes.size(); ++i)
        impl_->threads.emplace_back([lane = impl_->lanes[i].get()] { lane->ioc.run(); });
    for (int i = int(impl_->lanes.size()); i < std::max(1, options_.threads); ++i)
        impl_->threads.emplace_back([this] { impl_->LendSpare(); });
    impl_->threads.emplace_back([this] { impl_->WatchLanes(); });
    impl_->ioc.run();
    for (auto& t : impl_->threads) t.join();
    impl_->threads.clear();
    impl_->running = false;
}

bool WebServer::Listen() {
    if (!Bind()) return false;
    Serve();
    return true;
}

void WebServer::Stop() {
    if (impl_->stopped.exchange(true)) return;
    char byte = 1;
    [[maybe_unused]] auto n = ::write(impl_->wakePipe[1], &byte, 1);
}

bool WebServer::IsRunning() const { return impl_->running; }

size_t WebServer::ConnectionCount() const {
    std::lock_guard lock(impl_->countLock);
    return impl_->connections;
}

}  // namespace tallyra::http
