// memcpy, memmove and memset: the copies and fills the compiler calls even in freestanding code. ES
// equals DS, so the string instructions work on the data segment directly.
#include <cstddef>

extern "C" {

void* memcpy(void* to, const void* from, std::size_t count) {
    void* out = to;
    asm volatile("rep movsb" : "+D"(out), "+S"(from), "+c"(count) : : "memory");
    return to;
}

void* memmove(void* to, const void* from, std::size_t count) {
    if (to <= from || static_cast<const char*>(from) + count <= to) {
        return memcpy(to, from, count);
    }
    // Overlapping with the target above the source: copy from the last byte down.
    void* out = static_cast<char*>(to) + count - 1;
    const void* in = static_cast<const char*>(from) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(out), "+S"(in), "+c"(count) : : "memory");
    return to;
}

void* memset(void* to, int value, std::size_t count) {
    void* out = to;
    asm volatile("rep stosb" : "+D"(out), "+c"(count) : "a"(value) : "memory");
    return to;
}

}  // extern "C"
