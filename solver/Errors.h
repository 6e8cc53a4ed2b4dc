// The errors that end a run. Each carries the exact message that the error
// box shows (before its final full stop is added).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Base of every error a run raises. Message() is the whole text, answers
// with NUL bytes included; what() gives the same text up to a first NUL.
class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& Message) : std::runtime_error(Message), Text(Message) {}

  const std::string& Message() const { return Text; }

private:
  std::string Text;
};

// An answer that is not a valid integer or real text.
class EConvertError : public Exception {
public:
  using Exception::Exception;

  // "''12 '' is not a valid integer value": the answer as typed, two
  // apostrophes on each side. Built by concatenation, never as a format.
  static EConvertError InvalidInteger(std::string_view Answer);
  // "'1.5' is not a valid floating point value": one apostrophe each side.
  static EConvertError InvalidReal(std::string_view Answer);
};

class EZeroDivide : public Exception {
public:
  EZeroDivide() : Exception("Floating point division by zero") {}
};

class EInvalidOp : public Exception {
public:
  EInvalidOp() : Exception("Invalid floating point operation") {}
};

class EOverflow : public Exception {
public:
  EOverflow() : Exception("Floating point overflow") {}
};

// An order that the fixed-size working data cannot hold.
class ERangeError : public Exception {
public:
  using Exception::Exception;
};

// A file that cannot serve as answers ("The file is not text: line 3 holds a
// NUL byte"), or answers that a file cannot hold; see Answers.h.
class EAnswerFileError : public Exception {
public:
  using Exception::Exception;

  // A file that the front end could not read: "The file cannot be read: "
  // and the system's Reason ("No such file or directory").
  static EAnswerFileError Unreadable(std::string_view Reason);
};

// Sweeps stopped by the user (the window's "Parar", Ctrl+C at the console)
// after SweepCount complete sweeps.
class EIterationStopped : public Exception {
public:
  explicit EIterationStopped(std::int32_t SweepCount);
};

// The text an error box shows for Message: a full stop is added when the
// message is not empty and its last character sorts after ".".
// "Floating point overflow" -> "Floating point overflow."; "" -> "".
std::string ErrorBoxText(std::string_view Message);
