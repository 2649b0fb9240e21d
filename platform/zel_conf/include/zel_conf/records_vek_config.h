// The downloaded client configuration as the conference module takes it: the
// flattened key/value pairs, each in a fixed item.
//
// The login module allocates the item array and frees it once the conference
// module has taken the record; the conference side copies what it keeps during
// the call. The item pointer is 32 bits wide on the Windows target, which is
// why its offset is checked separately for a 32-bit build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr std::size_t ZEL_VEK_CONFIG_KEY_LEN = 257;
constexpr std::size_t ZEL_VEK_CONFIG_VALUE_LEN = 129;

// One pair: both texts NUL-terminated, zero-filled behind.
struct tagCK_CONF_S_VEK_CONFIG_ITEM {
  char key[ZEL_VEK_CONFIG_KEY_LEN];
  char value[ZEL_VEK_CONFIG_VALUE_LEN];
};

struct tagCK_CONF_S_VEK_CONFIG_RESULT {
  int32_t count;                       // items behind `items`
  tagCK_CONF_S_VEK_CONFIG_ITEM* items;  // null when count is 0
};

static_assert(std::is_trivially_copyable<tagCK_CONF_S_VEK_CONFIG_RESULT>::value, "a plain byte record");
static_assert(sizeof(tagCK_CONF_S_VEK_CONFIG_ITEM) == 386, "tagCK_CONF_S_VEK_CONFIG_ITEM");
static_assert(offsetof(tagCK_CONF_S_VEK_CONFIG_ITEM, value) == 257, "item value");
static_assert(offsetof(tagCK_CONF_S_VEK_CONFIG_RESULT, count) == 0, "count");
static_assert(offsetof(tagCK_CONF_S_VEK_CONFIG_RESULT, items) == sizeof(void*), "items follow count, aligned");
#if defined(__i386__) || defined(_M_IX86)
static_assert(offsetof(tagCK_CONF_S_VEK_CONFIG_RESULT, items) == 4, "items at 4 on a 32-bit build");
static_assert(sizeof(tagCK_CONF_S_VEK_CONFIG_RESULT) == 8, "tagCK_CONF_S_VEK_CONFIG_RESULT 32-bit");
#else
static_assert(sizeof(tagCK_CONF_S_VEK_CONFIG_RESULT) == 16, "tagCK_CONF_S_VEK_CONFIG_RESULT 64-bit");
#endif
