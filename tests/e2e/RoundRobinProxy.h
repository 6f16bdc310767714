#pragma once
// `TRoundRobinProxy`: the TCP load balancer of a deployment with several
// daemons, small enough for a test. It listens on a free loopback port and
// hands each connection it accepts to the next daemon in turn, for the whole
// life of that connection (sticky by connection): one client's connections
// (its window's data module, the lookup server, the work center's calls) land
// on different daemons.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TProxyTarget {
    std::string Host;   // a numeric address
    uint16_t Port = 0;
};

// "HOST:PORT,HOST:PORT,..." as the test script exports the daemons it started;
// empty for an empty text. Raises std::invalid_argument for anything else.
std::vector<TProxyTarget> ParseProxyTargets(const std::string& text);

class TRoundRobinProxy {
public:
    // Starts listening; raises std::runtime_error when it cannot. Needs at least one target.
    explicit TRoundRobinProxy(std::vector<TProxyTarget> targets);
    // Stops accepting, closes every connection it carries and waits for them.
    ~TRoundRobinProxy();
    TRoundRobinProxy(const TRoundRobinProxy&) = delete;
    TRoundRobinProxy& operator=(const TRoundRobinProxy&) = delete;

    uint16_t Port() const;
    // Connections handed to each target so far, in the targets' order.
    std::vector<int> Handed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
