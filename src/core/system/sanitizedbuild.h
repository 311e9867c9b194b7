#pragma once

// Whether the program is built with a sanitizer. Such a build takes every block from
// the sanitizer's own heap and frees everything it made, so that each use after free
// and each leak is seen; the address sanitizer also needs every object to come from
// that heap, not from a pool of the program's own.
#if defined(__SANITIZE_ADDRESS__)
#define QUELVAR_ADDRESS_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELVAR_ADDRESS_SANITIZED_BUILD 1
#endif
#endif
#ifndef QUELVAR_ADDRESS_SANITIZED_BUILD
#define QUELVAR_ADDRESS_SANITIZED_BUILD 0
#endif

#if QUELVAR_ADDRESS_SANITIZED_BUILD || defined(__SANITIZE_THREAD__)
#define QUELVAR_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUELVAR_SANITIZED_BUILD 1
#endif
#endif
#ifndef QUELVAR_SANITIZED_BUILD
#define QUELVAR_SANITIZED_BUILD 0
#endif

inline constexpr bool SanitizedBuild = QUELVAR_SANITIZED_BUILD;
inline constexpr bool AddressSanitizedBuild = QUELVAR_ADDRESS_SANITIZED_BUILD;
