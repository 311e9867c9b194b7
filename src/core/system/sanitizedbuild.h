#pragma once

// Whether the program is built with the address, thread or memory sanitizer. Such a
// build takes every block from the sanitizer's own heap and frees everything it made,
// so that each use after free and each leak is seen.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUELVAR_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUELVAR_SANITIZED_BUILD 1
#endif
#endif
#ifndef QUELVAR_SANITIZED_BUILD
#define QUELVAR_SANITIZED_BUILD 0
#endif

inline constexpr bool SanitizedBuild = QUELVAR_SANITIZED_BUILD;
