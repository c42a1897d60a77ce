#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An X display reached over a slow line: a TCP port that X clients reach as
// DISPLAY=127.0.0.1:N (port 6000 + N), each connection carried on to the X
// server's own socket and back, every chunk read held `delay` in either
// direction before it is written on, in the order read.
//
// It reads the protocol as it carries it: the requests of each client, so
// that every reply the server sends tells the request that waited for it,
// and the requests that put pixels on a window.
class LatencyRelay {
public:
    // `serverSocket`: the X server's local socket (/tmp/.X11-unix/X<n>).
    LatencyRelay(std::string serverSocket, std::chrono::milliseconds delay);
    ~LatencyRelay();
    LatencyRelay(const LatencyRelay&) = delete;
    LatencyRelay& operator=(const LatencyRelay&) = delete;

    bool ready() const { return listening_ >= 0; }
    // What a client sets DISPLAY to.
    std::string display() const;

    // Names the requests of an extension in what is counted, by the major
    // opcode the server gave it.
    void nameExtension(uint8_t major, const std::string& name);

    // What crossed the relay between two moments: the server's replies, by
    // the request each answered, and the requests that put pixels on a
    // drawable (PutImage, CopyArea, MIT-SHM's PutImage).
    struct Counts {
        long replies = 0;
        std::map<std::string, long> repliesTo;
        long pixelRequests = 0;
        // Every request sent, by name.
        std::map<std::string, long> requests;
    };
    using Clock = std::chrono::steady_clock;
    Counts between(Clock::time_point from, Clock::time_point to) const;

private:
    struct Connection;
    struct Seen {
        Clock::time_point at;
        std::string request;
        bool reply = false;
    };
    void accepting();
    void note(Seen seen);
    std::string requestName(uint8_t major, uint8_t minor) const;

    std::string serverSocket_;
    std::chrono::milliseconds delay_;
    int listening_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::map<uint8_t, std::string> extensions_;
    std::vector<Seen> seen_;
};
