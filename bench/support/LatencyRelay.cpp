/*
 * Carries X client connections to the server's local socket and back, holding what it reads for a
 * fixed time and logging the requests and replies that pass. An acceptor thread takes clients; a
 * connection then has a reader and a writer thread per direction, joined by a queue of chunks
 * stamped with the time they fall due. The readers also feed a message parser, which follows the
 * stream without altering it. Requests are kept by sequence number so that a later reply can be
 * named. The log and the extension names share one mutex.
 */
#include "support/LatencyRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>

namespace {

// The core requests a client may wait on, draw with or mark its paints
// with, by opcode.
const std::map<uint8_t, const char*>& coreNames() {
    // An opcode left out is still counted, by number: 70 shows as "core 70". between() matches the
    // spellings CopyArea and PutImage, so changing one here drops it from the pixel count.
    static const std::map<uint8_t, const char*> names{
        {3, "GetWindowAttributes"}, {14, "GetGeometry"},       {15, "QueryTree"},
        {16, "InternAtom"},         {17, "GetAtomName"},       {18, "ChangeProperty"},
        {20, "GetProperty"},
        {21, "ListProperties"},     {23, "GetSelectionOwner"}, {26, "GrabPointer"},
        {31, "GrabKeyboard"},       {38, "QueryPointer"},      {39, "GetMotionEvents"},
        {40, "TranslateCoordinates"}, {43, "GetInputFocus"},   {44, "QueryKeymap"},
        {47, "QueryFont"},          {49, "ListFonts"},         {62, "CopyArea"},
        {72, "PutImage"},           {73, "GetImage"},          {83, "ListInstalledColormaps"},
        {84, "AllocColor"},         {91, "QueryColors"},       {97, "QueryBestSize"},
        {98, "QueryExtension"},     {99, "ListExtensions"},    {101, "GetKeyboardMapping"},
        {103, "GetKeyboardControl"}, {106, "GetPointerControl"}, {108, "GetScreenSaver"},
        {110, "ListHosts"},         {117, "GetPointerMapping"}, {119, "GetModifierMapping"},
        {127, "NoOp"},
    };
    return names;
}

// Returns a connected socket that the caller must close, or -1.
int connectTo(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

// write() may take only part of the data, so it is repeated from where it stopped.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Reads a stream of X protocol messages as it comes, in chunks cut anywhere:
// `need` bytes of a message's start are gathered, `measure` tells from them
// how long the whole message is, and the rest is passed over.
class MessageReader {
public:
    // Returns the message's whole length (never less than the bytes read of
    // it) from its first `need` bytes, or 0 when more of its start is needed
    // (`need` is raised).
    using Measure = std::function<size_t(const uint8_t* start, size_t& need)>;
    // `header`: the fewest bytes any message of the stream starts with.
    MessageReader(size_t header, Measure measure) : header_(header), need_(header), measure_(std::move(measure)) {}
    // Either passes over the rest of a measured message or gathers the start of the next. With
    // header_ 4 and a 20-byte request cut after 2 bytes, the first call keeps 2, the second adds
    // 2, measures 20 and passes over the other 16.
    void take(const uint8_t* data, size_t size) {
        while (size > 0) {
            if (skip_ > 0) {
                const size_t n = std::min(skip_, size);
                skip_ -= n;
                data += n;
                size -= n;
                continue;
            }
            const size_t n = std::min(need_ - start_.size(), size);
            start_.insert(start_.end(), data, data + n);
            data += n;
            size -= n;
            if (start_.size() < need_)
                continue;
            // On 0 the gathered bytes stay and the raised need_ makes the next round add to them.
            // If need_ were not raised, the loop would measure the same bytes for ever.
            const size_t whole = measure_(start_.data(), need_);
            if (whole == 0)
                continue;
            // measure_ must not return less than was gathered, or this unsigned subtraction wraps
            // and the reader loses its place.
            skip_ = whole - start_.size();
            start_.clear();
            need_ = header_;
        }
    }

private:
    size_t header_;
    size_t need_;
    Measure measure_;
    std::vector<uint8_t> start_;
    size_t skip_ = 0;
};

}  // namespace

// One client's line: two directions, each a reader that takes chunks and
// stamps them and a writer that hands each on once its time has come.
struct LatencyRelay::Connection {
    // mutex guards held and ended, and wake tells the writer that one of them changed. from and to
    // are borrowed: the Connection's sockets are closed in ~LatencyRelay().
    struct Direction {
        int from = -1;
        int to = -1;
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::pair<Clock::time_point, std::vector<char>>> held;
        bool ended = false;
        std::thread reader;
        std::thread writer;
    };
    Direction up;    // client to server
    Direction down;  // server to client
    int client = -1;
    int server = -1;
    // The requests by their 16-bit sequence number, as replies name them.
    std::mutex requestsMutex;
    // One slot for each 16-bit value, so a number read from the wire is in range. Slots are
    // reused: request 65537 lands in slot 1 again.
    std::array<std::pair<uint8_t, uint8_t>, 65536> requests{};
    uint16_t sequence = 0;
    // Set by the client's reader before the setup message is queued for the server, so it is in
    // place when the server's answer is parsed.
    bool bigEndian = false;

    uint32_t card32(const uint8_t* at) const {
        return bigEndian ? uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3]
                         : uint32_t(at[3]) << 24 | uint32_t(at[2]) << 16 | uint32_t(at[1]) << 8 | at[0];
    }
    uint16_t card16(const uint8_t* at) const {
        return bigEndian ? uint16_t(at[0] << 8 | at[1]) : uint16_t(at[1] << 8 | at[0]);
    }
};

// If the pipe cannot be made or no port is free, listening_ stays -1, no thread starts and ready()
// is false.
LatencyRelay::LatencyRelay(std::string serverSocket, std::chrono::milliseconds delay)
    : serverSocket_(std::move(serverSocket)), delay_(delay) {
    if (pipe(stopPipe_) != 0)
        return;
    // The first display number free on this machine from 100 on.
    for (int display = 100; display < 400 && listening_ < 0; ++display) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(6000 + display));
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 8) == 0) {
            listening_ = fd;
            port_ = 6000 + display;
        } else {
            close(fd);
        }
    }
    if (listening_ >= 0)
        acceptor_ = std::thread([this] { accepting(); });
}

// The acceptor is joined first, so connections_ no longer grows and can be walked without mutex_.
// Holding mutex_ here could deadlock, since the readers being joined take it to log messages.
LatencyRelay::~LatencyRelay() {
    if (stopPipe_[1] >= 0) {
        const char stop = 1;
        (void)!write(stopPipe_[1], &stop, 1);
    }
    if (acceptor_.joinable())
        acceptor_.join();
    for (auto& connection : connections_) {
        // Shutting down makes a blocked read() return. Closing must wait for the joins, or the
        // descriptor numbers could be reused while the threads still use them.
        shutdown(connection->client, SHUT_RDWR);
        shutdown(connection->server, SHUT_RDWR);
        for (Connection::Direction* d : {&connection->up, &connection->down}) {
            {
                // Set under the writer's mutex, so the wake-up cannot fall between its test and
                // its wait.
                std::lock_guard lock(d->mutex);
                d->ended = true;
            }
            d->wake.notify_all();
            d->reader.join();
            d->writer.join();
        }
        close(connection->client);
        close(connection->server);
    }
    if (listening_ >= 0)
        close(listening_);
    for (int fd : stopPipe_)
        if (fd >= 0)
            close(fd);
}

std::string LatencyRelay::display() const { return "127.0.0.1:" + std::to_string(port_ - 6000); }

// Names are looked up as messages are logged, so this applies to later traffic; earlier entries
// keep their numbered form.
void LatencyRelay::nameExtension(uint8_t major, const std::string& name) {
    std::lock_guard lock(mutex_);
    extensions_[major] = name;
}

// The caller must hold mutex_, as extensions_ is read here. Opcodes from 128 up belong to
// extensions, whose requests the minor opcode tells apart: major 130, minor 3 is "extension 130:3"
// until named.
std::string LatencyRelay::requestName(uint8_t major, uint8_t minor) const {
    if (major >= 128) {
        const auto named = extensions_.find(major);
        return (named != extensions_.end() ? named->second : "extension " + std::to_string(major)) + ":" +
               std::to_string(minor);
    }
    const auto named = coreNames().find(major);
    return named != coreNames().end() ? named->second : "core " + std::to_string(major);
}

void LatencyRelay::note(Seen seen) {
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(seen));
}

// Both ends are included. Times are those at which the relay read a message, before holding it:
// with a 50 ms delay, a request read at 0 has its reply logged at 50 or a little later, while the
// client gets it at about 100.
LatencyRelay::Counts LatencyRelay::between(Clock::time_point from, Clock::time_point to) const {
    std::lock_guard lock(mutex_);
    Counts counts;
    for (const Seen& seen : seen_) {
        if (seen.at < from || seen.at > to)
            continue;
        if (seen.reply) {
            ++counts.replies;
            ++counts.repliesTo[seen.request];
            continue;
        }
        ++counts.requests[seen.request];
        // The MIT-SHM form turns up only if nameExtension() was given exactly that name for the
        // opcode.
        if (seen.request == "CopyArea" || seen.request == "PutImage" || seen.request == "MIT-SHM:3")
            ++counts.pixelRequests;
    }
    return counts;
}

void LatencyRelay::accepting() {
    for (;;) {
        // The stop pipe is watched too, so that the destructor can end a wait that has no time
        // limit.
        pollfd waits[2] = {{listening_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0 || waits[1].revents)
            return;
        const int client = accept(listening_, nullptr, nullptr);
        if (client < 0)
            continue;
        const int server = connectTo(serverSocket_);
        if (server < 0) {
            close(client);
            continue;
        }
        const int on = 1;
        // Otherwise TCP may hold back small writes to join them, adding a wait beyond delay_.
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto connection = std::make_unique<Connection>();
        // The threads keep this reference; it stays good when the unique_ptr moves into
        // connections_, because the object itself does not move.
        Connection& c = *connection;
        c.client = client;
        c.server = server;
        c.up.from = client;
        c.up.to = server;
        c.down.from = server;
        c.down.to = client;

        // The client's side: its setup, then requests, each numbered.
        auto requests = std::make_shared<MessageReader>(4, [this, &c, setup = true](const uint8_t* start,
                                                                                    size_t& need) mutable -> size_t {
            if (setup) {
                if (need < 12) {
                    need = 12;
                    return 0;
                }
                setup = false;
                c.bigEndian = start[0] == 'B';
                // Two strings follow the 12 fixed bytes, each padded to a multiple of 4: lengths
                // 18 and 16 give 12 + 20 + 16 = 48.
                const size_t name = c.card16(start + 6);
                const size_t data = c.card16(start + 8);
                return 12 + (name + 3) / 4 * 4 + (data + 3) / 4 * 4;
            }
            const uint8_t major = start[0];
            const uint8_t minor = start[1];
            size_t length = size_t(c.card16(start + 2)) * 4;
            // Asking for more bytes returns before the request is numbered, so the second pass
            // over the same start still counts it once.
            if (length == 0) {
                // A big request: its length follows.
                if (need < 8) {
                    need = 8;
                    return 0;
                }
                length = size_t(c.card32(start + 4)) * 4;
            }
            {
                std::lock_guard lock(c.requestsMutex);
                // The first request after the setup is number 1, hence the increment before use.
                // The counter wraps from 65535 to 0 as the protocol's own does.
                c.requests[++c.sequence] = {major, minor};
            }
            std::string name;
            {
                // Released before note(), which locks the same non-recursive mutex.
                std::lock_guard lock(mutex_);
                name = requestName(major, minor);
            }
            note({Clock::now(), name, false});
            // Keeps the result at or above the bytes gathered, as MessageReader requires, even if
            // a big request states a length under 8.
            return std::max(length, need);
        });
        // The server's side: its setup answer, then replies, errors and
        // events; each reply is counted against its request.
        auto answers = std::make_shared<MessageReader>(8, [this, &c, setup = true](const uint8_t* start,
                                                                                   size_t&) mutable -> size_t {
            if (setup) {
                setup = false;
                return 8 + size_t(c.card16(start + 6)) * 4;
            }
            // The top bit only marks an event sent by a client. Replies (1) and generic events
            // (35) can run past 32 bytes; errors and other events cannot.
            const uint8_t kind = start[0] & 0x7f;
            if (kind != 1 && kind != 35)
                return 32;
            if (kind == 1) {
                std::pair<uint8_t, uint8_t> request;
                {
                    std::lock_guard lock(c.requestsMutex);
                    request = c.requests[c.card16(start + 2)];
                }
                std::string name;
                {
                    std::lock_guard lock(mutex_);
                    name = requestName(request.first, request.second);
                }
                note({Clock::now(), name, true});
            }
            // The length counts 4-byte units beyond the first 32 bytes: 5 gives 52.
            return 32 + size_t(c.card32(start + 4)) * 4;
        });

        for (auto [d, reader] : {std::pair{&c.up, requests}, std::pair{&c.down, answers}}) {
            d->reader = std::thread([this, d, reader] {
                std::vector<char> buffer(1 << 16);
                for (;;) {
                    const ssize_t n = read(d->from, buffer.data(), buffer.size());
                    if (n <= 0)
                        break;
                    // Parsed before it is queued, so a request is in its slot before the server
                    // can answer it.
                    reader->take(reinterpret_cast<const uint8_t*>(buffer.data()), size_t(n));
                    {
                        std::lock_guard lock(d->mutex);
                        // Chunks have their own due times, so waits overlap instead of adding up:
                        // with a 50 ms delay, chunks read at 0 and 1 ms are due at 50 and 51.
                        d->held.emplace_back(Clock::now() + delay_, std::vector<char>(buffer.begin(), buffer.begin() + n));
                    }
                    d->wake.notify_all();
                }
                {
                    std::lock_guard lock(d->mutex);
                    d->ended = true;
                }
                d->wake.notify_all();
            });
            d->writer = std::thread([d] {
                std::unique_lock lock(d->mutex);
                for (;;) {
                    d->wake.wait(lock, [d] { return d->ended || !d->held.empty(); });
                    // ended alone does not stop the writer: held chunks go out first, then the end
                    // of the stream is passed on, leaving the other direction open.
                    if (d->held.empty()) {
                        shutdown(d->to, SHUT_WR);
                        return;
                    }
                    const Clock::time_point due = d->held.front().first;
                    // Unlocked while sleeping and writing, so the reader can go on queueing. The
                    // front chunk stays the same, as only this thread pops.
                    lock.unlock();
                    std::this_thread::sleep_until(due);
                    lock.lock();
                    std::vector<char> chunk = std::move(d->held.front().second);
                    d->held.pop_front();
                    lock.unlock();
                    const bool written = writeAll(d->to, chunk.data(), chunk.size());
                    lock.lock();
                    if (!written) {
                        d->held.clear();
                        return;
                    }
                }
            });
        }
        std::lock_guard lock(mutex_);
        // Kept after the client has gone, since the destructor joins the threads and closes the
        // sockets.
        connections_.push_back(std::move(connection));
    }
}
