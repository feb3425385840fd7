# The markup parser and style sheets behind TQTextPrinter.
corv_fuzz(markup ${CORV_ROOT}/fuzz/markup_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/mirelith/src/markup/textprinter.cpp
          ${CORV_ROOT}/platform/mirelith/src/markup/parser.cpp
          ${CORV_ROOT}/platform/mirelith/src/markup/style.cpp
          ${CORV_ROOT}/platform/mirelith/src/markup/tables.cpp
          ${CORV_ROOT}/platform/mirelith/src/markup/beep.cpp
  INCLUDES ${CORV_ROOT}/platform/mirelith/include)
