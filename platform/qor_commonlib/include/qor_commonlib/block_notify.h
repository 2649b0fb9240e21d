// The media block detection's notice limit: how many block notices the SDK
// sends before it stays silent, set from each applied server configuration.
#pragma once

namespace qor_commonlib {

void UpdateBlockNotifyMaxCount(int count);

}  // namespace qor_commonlib

using qor_commonlib::UpdateBlockNotifyMaxCount;
