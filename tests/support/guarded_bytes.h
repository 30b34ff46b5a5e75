// GuardedBytes: a copy of some bytes that ends right before a page that
// cannot be read, so that a read past their end crashes the test.
#ifndef TARVIK_TESTS_SUPPORT_GUARDED_BYTES_H_
#define TARVIK_TESTS_SUPPORT_GUARDED_BYTES_H_

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>

// The constructor maps whole pages, bars access to the last one, and copies the bytes up against
// it, so that even a one-byte overrun faults at once. Reads before the start may go unnoticed,
// since the slack in front stays readable. The object owns the mapping and cannot be copied, or
// two destructors would release the same pages.
class GuardedBytes {
 public:
  explicit GuardedBytes(const std::string& bytes) {
#ifdef _WIN32
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    size_t page = system.dwPageSize;
    // Rounds up to whole pages and adds the guard: with 4096-byte pages, 5 bytes take 8192 and the
    // copy starts at offset 4091, so it is not aligned. Empty input takes the guard page alone,
    // and data() then points at it.
    size_ = (bytes.size() + page - 1) / page * page + page;
    base_ = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, size_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!base_) std::abort();
    DWORD old;
    if (!VirtualProtect(base_ + size_ - page, page, PAGE_NOACCESS, &old))
      std::abort();
#else
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_ = (bytes.size() + page - 1) / page * page + page;
    void* base = mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) std::abort();
    base_ = static_cast<unsigned char*>(base);
    if (mprotect(base_ + size_ - page, page, PROT_NONE) != 0) std::abort();
#endif
    data_ = base_ + size_ - page - bytes.size();
    std::memcpy(data_, bytes.data(), bytes.size());
  }
#ifdef _WIN32
  // MEM_RELEASE demands a size of 0 and frees the whole reservation.
  ~GuardedBytes() { VirtualFree(base_, 0, MEM_RELEASE); }
#else
  ~GuardedBytes() { munmap(base_, size_); }
#endif
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  unsigned char* data() const { return data_; }
  char* chars() const { return reinterpret_cast<char*>(data_); }

 private:
  unsigned char* base_;
  unsigned char* data_;
  size_t size_;
};

#endif  // TARVIK_TESTS_SUPPORT_GUARDED_BYTES_H_
