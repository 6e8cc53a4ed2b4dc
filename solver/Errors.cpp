#include "Errors.h"

EConvertError EConvertError::InvalidInteger(std::string_view Answer)
{
  std::string Text = "''";
  Text += Answer;
  Text += "'' is not a valid integer value";
  return EConvertError(Text);
}

EConvertError EConvertError::InvalidReal(std::string_view Answer)
{
  std::string Text = "'";
  Text += Answer;
  Text += "' is not a valid floating point value";
  return EConvertError(Text);
}

EAnswerFileError EAnswerFileError::Unreadable(std::string_view Reason)
{
  std::string Text = "The file cannot be read: ";
  Text += Reason;
  return EAnswerFileError(Text);
}

EIterationStopped::EIterationStopped(std::int32_t SweepCount)
    : Exception("The iteration was stopped after " + std::to_string(SweepCount) + " sweeps")
{
}

std::string ErrorBoxText(std::string_view Message)
{
  std::string Text(Message);
  // Compared as unsigned bytes: in UTF-8 the last byte of a character above
  // ASCII is above "." just as the character's code is.
  if (!Text.empty() && static_cast<unsigned char>(Text.back()) > '.')
    Text += '.';
  return Text;
}
