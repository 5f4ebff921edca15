// What a program built for the Microsoft ABI without a C runtime must supply
// itself: the compiler refers to _fltused in code with floating point, and
// to memcpy, memset and memcmp for copies and comparisons of structures.
// Compile with -ffreestanding so that these loops do not become calls to
// themselves.
#pragma once

#include <stddef.h>

extern "C" {

__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

int _fltused = 0;

void* memcpy(void* to, const void* from, size_t size) {
    unsigned char* d = static_cast<unsigned char*>(to);
    const unsigned char* s = static_cast<const unsigned char*>(from);
    while (size--) *d++ = *s++;
    return to;
}

int memcmp(const void* a, const void* b, size_t size) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (; size--; ++x, ++y)
        if (*x != *y) return *x < *y ? -1 : 1;
    return 0;
}

void* memset(void* to, int value, size_t size) {
    unsigned char* d = static_cast<unsigned char*>(to);
    while (size--) *d++ = static_cast<unsigned char>(value);
    return to;
}

}  // extern "C"
