// Win32Disk: files through the wide calls of kernel32 (CreateFileW, ReadFile,
// WriteFile, MoveFileExW), each path converted from UTF-8; whole files by a
// hidden temporary beside the name, renamed onto it with write-through,
// registered so that a console's Ctrl-C removes it (engine/live_temps.h).
// The system's errors become errno values, so that the messages carry the
// same reasons as on Linux.
#define _CRT_RAND_S  // rand_s, the system's random numbers: before any
                     // header brings stdlib.h
#include "engine/disk.h"
#include "engine/live_temps.h"

// windows.h makes a macro of CREATE_NEW, a name of Disk's too: the engine's
// is taken before it comes.
const Disk::Access kCreateNewFile = Disk::CREATE_NEW;

#include <stdlib.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

namespace {

// The errno value that tells what the system's error `code` tells.
int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    // A file that another run holds open (its share mode refuses us) is
    // refused as a file that may not be written is: Windows' own C library
    // says so too.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CANNOT_MAKE:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return EOPNOTSUPP;
    case ERROR_TOO_MANY_LINKS:
      return EMLINK;
    default:
      return EIO;
  }
}

// Sets errno from the system's last error; returns -1, for the callers'
// returns.
int Failed() {
  errno = ErrnoOf(GetLastError());
  return -1;
}

// `path` in UTF-16 into `*wide`. False, with errno EILSEQ, when it is not
// UTF-8 (no file can have such a name here).
bool Wide(const char* path, std::wstring* wide) {
  int n =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (n <= 0) {
    errno = EILSEQ;
    return false;
  }
  wide->resize(static_cast<size_t>(n));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, &(*wide)[0], n);
  wide->resize(static_cast<size_t>(n - 1));  // without its NUL
  return true;
}

// The directory of `wide` (its part before the last \ or /, with it), for
// GetDiskFreeSpaceExW; empty for the current one.
std::wstring DirectoryOf(const std::wstring& wide) {
  size_t sep = wide.find_last_of(L"\\/");
  if (sep != std::wstring::npos) return wide.substr(0, sep + 1);
  if (wide.size() >= 2 && wide[1] == L':') return wide.substr(0, 2);
  return std::wstring();
}

void Fill(const BY_HANDLE_FILE_INFORMATION& i, DWORD type, bool link,
          FileInfo* info) {
  bool dir = (i.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info->type = link                     ? FileInfo::kSymlink
               : dir                    ? FileInfo::kDirectory
               : type == FILE_TYPE_DISK ? FileInfo::kRegular
                                        : FileInfo::kOther;
  info->dev = i.dwVolumeSerialNumber;
  info->ino = (static_cast<unsigned long long>(i.nFileIndexHigh) << 32) |
              i.nFileIndexLow;
  info->mode = (i.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  info->uid = 0;
  info->gid = 0;
  info->size =
      info->type == FileInfo::kRegular
          ? static_cast<long long>(
                (static_cast<unsigned long long>(i.nFileSizeHigh) << 32) |
                i.nFileSizeLow)
          : -1;
}

// What the open handle `h` is (a device or a pipe has no file information:
// its type alone, with no device and index). Returns 0, or -1 with errno
// set.
int InfoOf(HANDLE h, bool link, FileInfo* info) {
  DWORD type = GetFileType(h);
  if (type != FILE_TYPE_DISK) {
    *info = FileInfo();
    info->type = FileInfo::kOther;
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION i;
  if (!GetFileInformationByHandle(h, &i)) {
    // A disk file that tells its size alone (Wine's standard input from a
    // file of Linux): a regular file of no known device and index.
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size)) return Failed();
    *info = FileInfo();
    info->type = FileInfo::kRegular;
    info->mode = 0666;
    info->size = size.QuadPart;
    return 0;
  }
  Fill(i, type, link, info);
  return 0;
}

// The largest block ReadFile and WriteFile take at once.
const size_t kMaxIo = 1 << 30;

class Win32File : public File {
 public:
  // `dir` is the directory the file is in, for FreeRoom (empty: the
  // current one).
  Win32File(HANDLE h, std::wstring dir) : h_(h), dir_(std::move(dir)) {}
  ~Win32File() override {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }

  long Read(void* p, size_t n) override {
    DWORD got = 0;
    if (ReadFile(h_, p, static_cast<DWORD>(n < kMaxIo ? n : kMaxIo), &got,
                 nullptr))
      return static_cast<long>(got);
    // A pipe whose writer has gone is at its end.
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return Failed();
  }

  long ReadAt(void* p, size_t n, long long offset) override {
    if (GetFileType(h_) != FILE_TYPE_DISK) {
      errno = ESPIPE;
      return -1;
    }
    // A read at an offset moves a synchronous handle's place: it is put
    // back, as pread leaves it.
    LARGE_INTEGER zero = {}, at;
    if (!SetFilePointerEx(h_, zero, &at, FILE_CURRENT)) return Failed();
    OVERLAPPED o = {};
    o.Offset = static_cast<DWORD>(offset);
    o.OffsetHigh =
        static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
    DWORD got = 0;
    BOOL ok =
        ReadFile(h_, p, static_cast<DWORD>(n < kMaxIo ? n : kMaxIo), &got, &o);
    DWORD error = GetLastError();
    SetFilePointerEx(h_, at, nullptr, FILE_BEGIN);
    if (ok) return static_cast<long>(got);
    if (error == ERROR_HANDLE_EOF) return 0;
    errno = ErrnoOf(error);
    return -1;
  }

  long Write(const void* p, size_t n) override {
    DWORD put = 0;
    if (!WriteFile(h_, p, static_cast<DWORD>(n < kMaxIo ? n : kMaxIo), &put,
                   nullptr))
      return Failed();
    return static_cast<long>(put);
  }

  int Sync() override {
    // A console or a pipe has nothing to make durable.
    if (GetFileType(h_) != FILE_TYPE_DISK) return 0;
    return FlushFileBuffers(h_) ? 0 : Failed();
  }

  int Info(FileInfo* info) override { return InfoOf(h_, false, info); }

  int SetMode(mode_t mode, const FileInfo* /*owner*/) override {
    // Windows has no owners by number; of the mode only the owner's write
    // bit has a counterpart, the read-only attribute.
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(h_, FileBasicInfo, &basic, sizeof basic))
      return Failed();
    DWORD attributes = basic.FileAttributes;
    if (mode & 0200)
      attributes &= ~FILE_ATTRIBUTE_READONLY;
    else
      attributes |= FILE_ATTRIBUTE_READONLY;
    if (attributes == basic.FileAttributes) return 0;
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(h_, FileBasicInfo, &basic, sizeof basic)
               ? 0
               : Failed();
  }

  int Close() override {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) ? 0 : Failed();
  }

  int FreeRoom(Room* room) override {
    ULARGE_INTEGER free, total;
    if (!GetDiskFreeSpaceExW(dir_.empty() ? nullptr : dir_.c_str(), &free,
                             &total, nullptr))
      return Failed();
    room->free = static_cast<long long>(free.QuadPart);
    room->total = static_cast<long long>(total.QuadPart);
    return 0;
  }

  // Windows has no FIFOs that are opened before their writer comes: a
  // named pipe's open waits for nothing, and its reads wait as they are.
  int WaitForWriter() override { return 0; }

  long long Position() override {
    if (GetFileType(h_) != FILE_TYPE_DISK) {
      errno = ESPIPE;
      return -1;
    }
    LARGE_INTEGER zero = {}, at;
    if (!SetFilePointerEx(h_, zero, &at, FILE_CURRENT)) return Failed();
    return at.QuadPart;
  }

 private:
  HANDLE h_;
  std::wstring dir_;
};

// A new Win32File of `h`, or nullptr (with `h` closed, errno ENOMEM)
// without memory for it.
File* FileOf(HANDLE h, std::wstring dir) {
  File* file = new (std::nothrow) Win32File(h, std::move(dir));
  if (!file) {
    CloseHandle(h);
    errno = ENOMEM;
  }
  return file;
}

// A copy of the standard handle `which`, so that closing the file leaves
// the process's own open. Returns nullptr on failure.
File* Standard(DWORD which) {
  HANDLE h = GetStdHandle(which);
  HANDLE copy;
  if (h == INVALID_HANDLE_VALUE || h == nullptr) {
    errno = EBADF;
    return nullptr;
  }
  if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0,
                       FALSE, DUPLICATE_SAME_ACCESS)) {
    Failed();
    return nullptr;
  }
  return FileOf(copy, std::wstring());
}

}  // namespace

File* Win32Disk::Open(const char* path, Access access) {
  // The name that standard input has on Linux, which tarvik-cli gives for
  // "-", is standard input here too.
  if (access == READ && std::strcmp(path, "/dev/stdin") == 0)
    return Standard(STD_INPUT_HANDLE);
  std::wstring wide;
  if (!Wide(path, &wide)) return nullptr;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) && access != kCreateNewFile) {
    errno = EISDIR;
    return nullptr;
  }
  // Two runs never mix: a file read may be read, renamed or removed by
  // others (a decode replaces the file it reads), never written; a file
  // written is neither read nor written by others while it is open.
  DWORD desired = access == READ ? GENERIC_READ : GENERIC_WRITE;
  DWORD share = access == READ ? FILE_SHARE_READ | FILE_SHARE_DELETE : 0;
  DWORD disposition = access == READ             ? OPEN_EXISTING
                      : access == WRITE          ? CREATE_ALWAYS
                      : access == kCreateNewFile ? CREATE_NEW
                                                 : OPEN_EXISTING;
  // A device written in place (NUL, CON) is shared as the system shares it.
  if (access == WRITE_IN_PLACE) share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE h = CreateFileW(wide.c_str(), desired, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Failed();
    return nullptr;
  }
  return FileOf(h, DirectoryOf(wide));
}

File* Win32Disk::StandardOutput() { return Standard(STD_OUTPUT_HANDLE); }

File* Win32Disk::StandardInput() { return Standard(STD_INPUT_HANDLE); }

File* Win32Disk::CreateScratch() {
  wchar_t dir[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, dir);
  if (n == 0 || n > MAX_PATH) {
    Failed();
    return nullptr;
  }
  // Gone once closed, as a file without a name is, whatever ends the
  // process.
  for (int tries = 0; tries < 100; ++tries) {
    unsigned int r;
    if (rand_s(&r) != 0) break;
    wchar_t name[32];
    swprintf(name, 32, L".tarvik-%08x", r);
    std::wstring path = std::wstring(dir) + name;
    HANDLE h = CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) return FileOf(h, dir);
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  Failed();
  return nullptr;
}

File* Win32Disk::CreateTemp(const char* beside, std::string* path) {
  static const char kSymbols[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // windows.h makes `near` a macro: the name beside which it is made is
  // `beside`.
  const char* sep = std::strrchr(beside, '/');
  const char* back = std::strrchr(beside, '\\');
  if (back && (!sep || back > sep)) sep = back;
  std::string name = sep ? std::string(beside, sep + 1 - beside) : "";
  if (!sep && beside[0] && beside[1] == ':') name = std::string(beside, 2);
  name += ".tarvik-XXXXXX";
  char* x = &name[name.size() - 6];
  path->reserve(name.size());
  TempSignalsBlocked blocked;
  // A temporary that Ctrl-C could not remove is not made at all.
  int slot = FreeLiveTempSlot(name.size());
  if (slot < 0) return nullptr;
  for (int tries = 0; tries < 100; ++tries) {
    for (int i = 0; i < 6; ++i) {
      unsigned int r;
      if (rand_s(&r) != 0) r = static_cast<unsigned int>(GetTickCount()) + i;
      x[i] = kSymbols[r % 62];
    }
    std::wstring wide;
    if (!Wide(name.c_str(), &wide)) break;
    // Private while it is written, as a file of mode 0600 is: no other
    // opens it until it is closed.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      Failed();
      break;
    }
    File* file = new (std::nothrow) Win32File(h, DirectoryOf(wide));
    if (!file) {
      CloseHandle(h);
      DeleteFileW(wide.c_str());
      errno = ENOMEM;
      break;
    }
    RegisterLiveTemp(slot, 0, name);
    *path = name;  // within the room reserved above
    return file;
  }
  int error = errno;
  ReleaseLiveTempSlot(slot);
  errno = error;
  return nullptr;
}

void Win32Disk::KeepTemp(const char* path) { ForgetLiveTemp(path); }

int Win32Disk::Remove(const char* path) {
  std::wstring wide;
  if (!Wide(path, &wide)) return -1;
  int result = DeleteFileW(wide.c_str()) ? 0 : Failed();
  ForgetLiveTemp(path);  // gone, or not to be removed by Ctrl-C either
  return result;
}

int Win32Disk::Rename(const char* from, const char* to) {
  std::wstring f, t;
  if (!Wide(from, &f) || !Wide(to, &t)) return -1;
  // Write-through: the rename is on the disk when it returns, as a whole
  // file's landing is to be.
  const DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (!MoveFileExW(f.c_str(), t.c_str(), kFlags)) {
    // Windows replaces no read-only file, where a rename on Linux replaces
    // any (a read-only input decoded in place): the attribute is taken off
    // for the rename, and put back when it fails all the same.
    DWORD error = GetLastError();
    DWORD attributes = GetFileAttributesW(t.c_str());
    if (error != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_READONLY) ||
        !SetFileAttributesW(t.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
      errno = ErrnoOf(error);
      return -1;
    }
    if (!MoveFileExW(f.c_str(), t.c_str(), kFlags)) {
      error = GetLastError();
      SetFileAttributesW(t.c_str(), attributes);
      errno = ErrnoOf(error);
      return -1;
    }
  }
  ForgetLiveTemp(from);
  return 0;
}

int Win32Disk::RenameNew(const char* from, const char* to) {
  std::wstring f, t;
  if (!Wide(from, &f) || !Wide(to, &t)) return -1;
  // Without MOVEFILE_REPLACE_EXISTING it fails when `to` exists, in one
  // step: no other run's file of that name is replaced.
  if (!MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_WRITE_THROUGH))
    return Failed();
  ForgetLiveTemp(from);
  return 0;
}

int Win32Disk::Link(const char* from, const char* to) {
  std::wstring f, t;
  if (!Wide(from, &f) || !Wide(to, &t)) return -1;
  return CreateHardLinkW(t.c_str(), f.c_str(), nullptr) ? 0 : Failed();
}

bool Win32Disk::Stat(const char* path, bool follow, FileInfo* info) {
  std::wstring wide;
  if (!Wide(path, &wide)) return false;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  bool link = !follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  // No access but to what it is: it is opened even where another run
  // holds the file with no sharing.
  HANDLE h = CreateFileW(
      wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | (link ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
      nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  int result = InfoOf(h, link, info);
  CloseHandle(h);
  return result == 0;
}

int Win32Disk::ReadLink(const char* /*path*/, std::string* /*target*/) {
  // The links of Windows are not followed by their text here: a link's
  // target is reached by opening the link itself.
  errno = EINVAL;
  return -1;
}

// Windows has no umask: a new file may be written by its owner.
mode_t Win32Disk::NewFileMode() { return 0666; }

bool Win32Disk::Writable(const char* path) {
  std::wstring wide;
  if (!Wide(path, &wide)) return false;
  // The read-only attribute, as faccessat tells the mode; an access list
  // that refuses more shows when the file is opened.
  DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & FILE_ATTRIBUTE_READONLY);
}
