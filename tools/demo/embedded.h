// The files shipped with the demo, compiled in: the default walk and the demo account.
#pragma once

namespace zel_demo {

const char* DefaultWalkScript();
const char* DemoAccountFile();

}  // namespace zel_demo
