// The texts and captions of the engine's messages, and the scratch file's
// name, which one of them gives.
#ifndef TARVIK_ENGINE_MESSAGES_H_
#define TARVIK_ENGINE_MESSAGES_H_

// The name under which a failed conversion keeps the bytes that were to
// replace its input, in the current directory.
const char kScratchName[] = "$$$$$$$$.$$$";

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
// An input that carries no encoded file at all.
const char kMsgNoBase64Data[] = "No Base64 data found.";

// Failures of the file system underneath a conversion.
const char kMsgWriteFailed[] = "Couldn't write output file.";
const char kMsgReadFailed[] = "Couldn't read input file.";
// Followed by the name of the file that holds the bytes, and ".".
const char kMsgReplaceFailedPrefix[] =
    "Couldn't replace the input file: its decoded content is in ";
// When another file has the scratch name, a failure keeps the bytes under
// another name, which this note gives (followed by ".").
const char kMsgKeptPrefix[] = "The decoded content is in ";
const char kMsgNoMemory[] = "Not enough memory.";

// The commands' completion messages: the text before the file's name, and
// the caption.
const char kMsgEncodedPrefix[] = "Encoded file is ";
const char kMsgDecodedPrefix[] = "Decoded file is ";
const char kEncodeCompleteCaption[] = "Encode complete.";
const char kDecodeCompleteCaption[] = "Decode complete.";

#endif  // TARVIK_ENGINE_MESSAGES_H_
