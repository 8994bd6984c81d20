/*
 * Builds the refusal result, a sentence naming the file, and the size-limit wording used by each
 * platform's ReadRegularFile.
 */
#include "FileRead.h"

TFileRead FileReadRefusal(TFileReadStatus AStatus, const std::string& AFileName, const std::string& AWhy) {
    TFileRead result;
    result.Status = AStatus;
    result.Error = "\"" + AFileName + "\" " + AWhy;
    return result;
}

std::string FileSizeLimitText(size_t ABytes) {
    // Whole mebibytes print as such: 1048576 gives "1 MiB", while 1000000 gives "1000000 bytes".
    return "is larger than " + (ABytes % (1024u * 1024u) == 0 ? std::to_string(ABytes / (1024u * 1024u)) + " MiB"
                                                               : std::to_string(ABytes) + " bytes");
}
