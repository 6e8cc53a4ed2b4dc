// Checks the class and the message of an error together.
#pragma once

#include <gtest/gtest.h>

// Both failures are non-fatal, so the test goes on after them. An error of a class not derived
// from Class escapes to the caller. The loop makes the macro one statement, ended by the caller's
// semicolon.
#define EXPECT_THROW_MSG(Statement, Class, Text)                                   \
  do {                                                                             \
    try {                                                                          \
      Statement;                                                                   \
      ADD_FAILURE() << "no " #Class " from " #Statement;                           \
    } catch (const Class& Error) {                                                 \
      EXPECT_EQ(Error.Message(), Text);                                            \
    }                                                                              \
  } while (false)
