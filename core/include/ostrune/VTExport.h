#pragma once

// Symbols the kit's libraries export to each other and to applications.
#if defined(_WIN32)
#  define VT_API __declspec(dllexport)
#else
#  define VT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#  define VT_EXTERN_C extern "C"
#else
#  define VT_EXTERN_C
#endif
