#include "trxsim/simulatorserver.h"

// Temporary bodies; replaced by the real simulator.
namespace trxsim {
struct SimulatorServer::Impl {};
SimulatorServer::SimulatorServer() : d(new Impl) {}
SimulatorServer::~SimulatorServer() = default;
bool SimulatorServer::start(const std::string &, uint16_t, std::string *error)
{
    if (error)
        *error = "not implemented";
    return false;
}
void SimulatorServer::stop() {}
uint16_t SimulatorServer::port() const { return 0; }
std::vector<std::vector<uint8_t>> SimulatorServer::requests() const { return {}; }
void SimulatorServer::clearRequests() {}
} // namespace trxsim
