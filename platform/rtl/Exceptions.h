// Exception classes of the run-time library. Every exception of the system derives from
// tarvelo::Exception, which keeps its message as UTF-16 text (Message()) and as UTF-8 (what()).
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "Text.h"

namespace tarvelo {

class Exception : public std::exception {
  public:
    explicit Exception(String message);
    const String& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.c_str(); }

  private:
    String FMessage;
    std::string FUtf8;
};

#define TARVELO_EXCEPTION(Name)     \
    class Name : public Exception { \
      public:                       \
        using Exception::Exception; \
    }

TARVELO_EXCEPTION(EStreamError);
TARVELO_EXCEPTION(EConvertError);
TARVELO_EXCEPTION(EListError);
TARVELO_EXCEPTION(EMathError);
#undef TARVELO_EXCEPTION

// A stream ended before the bytes asked for.
class EReadError : public EStreamError {
  public:
    EReadError();
};
// A stream could not take the bytes handed to it.
class EWriteError : public EStreamError {
  public:
    EWriteError();
    explicit EWriteError(const std::string& reason);
};
// A file could not be opened (or created); the message names the file and the reason.
class EFOpenError : public EStreamError {
  public:
    EFOpenError(const std::string& fileName, int errnoValue);
    const std::string& FileName() const noexcept { return FFileName; }
    int ErrorNumber() const noexcept { return FErrno; }

  private:
    std::string FFileName;
    int FErrno;
};
// An index outside a list.
class EListIndexError : public EListError {
  public:
    explicit EListIndexError(int64_t index);
};
// Assign between objects of unrelated classes.
class EAssignError : public EConvertError {
  public:
    EAssignError(const char* sourceClass, const char* destClass);
};
class EZeroDivide : public EMathError {
  public:
    EZeroDivide();
};
class EInvalidOp : public EMathError {
  public:
    EInvalidOp();
};

}  // namespace tarvelo
