// Whether a file is a mail message or an mbox of them, told from its first
// bytes alone, without parsing it: so that the window can ask, before it
// decodes such a file by the classic rules, whether to extract its
// attachments instead. Tarvik's own encoded files and bare Base64 are no
// mail.
#ifndef TARVIK_MAIL_LOOKS_LIKE_MAIL_H_
#define TARVIK_MAIL_LOOKS_LIKE_MAIL_H_

#include <cstddef>

#include "engine/disk.h"

// True when the `n` bytes at `head`, a file's first, open with an mbox
// "From " line, or with a header block (header fields and their folded
// lines, up to the first blank line or the end of `head`) that holds a
// From:, To:, Subject:, Date:, Message-ID: or MIME-Version: field, in any
// letter case. Lines may end with CR LF or LF.
bool LooksLikeMail(const char* head, size_t n);

// LooksLikeMail of the first 64 KiB of the regular file `path`, read
// through `disk`. False for anything else (a FIFO or a device is never
// opened), and for a file that cannot be read.
bool FileLooksLikeMail(Disk& disk, const char* path);

#endif  // TARVIK_MAIL_LOOKS_LIKE_MAIL_H_
