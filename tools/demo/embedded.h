// The files shipped with the demo, compiled in: the default walk, the demo account
// and the client configuration the simulated gateway serves.
#pragma once

namespace zel_demo {

const char* DefaultWalkScript();
const char* DemoAccountFile();
const char* DemoConfigFile();

}  // namespace zel_demo
