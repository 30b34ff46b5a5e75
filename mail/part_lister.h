// What --list shows of the parts of a mail: one PartListing for each file
// that extraction would write (each uuencoded block of a part counts), and
// one for a message's own text, which is not written; the names are those
// the files would take.
#ifndef TARVIK_MAIL_PART_LISTER_H_
#define TARVIK_MAIL_PART_LISTER_H_

#include "mail/extract.h"
#include "mail/extract_reports.h"
#include "mail/output_names.h"
#include "mail/walk.h"

// Lists `part` to `listener`, its names chosen by `names` as the writer
// would choose them. A failed read of the part is reported to `reports`.
void ListPart(const WalkedPart& part, OutputNames& names,
              ExtractListener& listener, ExtractReports& reports);

#endif  // TARVIK_MAIL_PART_LISTER_H_
