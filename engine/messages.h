// The texts and captions of the engine's messages, and the scratch file's
// name, which one of them gives.
#ifndef TARVIK_ENGINE_MESSAGES_H_
#define TARVIK_ENGINE_MESSAGES_H_

// The scratch file through which a decoded section takes its input's place,
// in the current directory.
#define TARVIK_SCRATCH_NAME "$$$$$$$$.$$$"
const char kScratchName[] = TARVIK_SCRATCH_NAME;

const char kErrorCaption[] = "Error";

const char kMsgFileNotFound[] = "File not found.";
const char kMsgNoOutput[] = "Couldn't open file for output.";
const char kMsgUnexpectedEof[] =
    "Unexpected end of file encountered: last few bytes may have been lost.";
const char kMsgUnexpectedEndOfSection[] =
    "Unexpected end of section: last few bytes may have been lost.";
const char kMsgMoreThanOneOutput[] = "More than one output file named.";
const char kMsgNotBase64[] = "Section is not base64 encoded.";
const char kMsgNoFilename[] = "No filename given for subsequent section.";

// Failures of the file system underneath a conversion.
const char kMsgWriteFailed[] = "Couldn't write output file.";
const char kMsgReadFailed[] = "Couldn't read input file.";
const char kMsgReplaceFailed[] =
    "Couldn't replace the input file: its decoded content is "
    "in " TARVIK_SCRATCH_NAME ".";

// The commands' completion messages: the text before the file's name, and
// the caption.
const char kMsgEncodedPrefix[] = "Encoded file is ";
const char kMsgDecodedPrefix[] = "Decoded file is ";
const char kEncodeCompleteCaption[] = "Encode complete.";
const char kDecodeCompleteCaption[] = "Decode complete.";

#endif  // TARVIK_ENGINE_MESSAGES_H_
