#include "simulation/play_history.h"

namespace zarvo {

// Placeholder until the play history is built: records nothing.
void History::observe(const std::string&, double) {}
void History::resolve(const std::string&, double) {}
double History::wing() const {
    return 0.0;
}
std::string History::tendency() const {
    return "Observando tu salida";
}

}  // namespace zarvo
