# The browser control's page reader, printed through the core's markup parser.
corv_fuzz(html_page ${CORV_ROOT}/fuzz/html_page_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/browser/src/page/html_page.cpp
          ${CORV_ROOT}/platform/browser/src/page/page_text.cpp
          ${CORV_ROOT}/platform/mirelith/src/markup/textprinter.cpp
          ${CORV_ROOT}/platform/mirelith/src/markup/parser.cpp
          ${CORV_ROOT}/platform/mirelith/src/markup/style.cpp
          ${CORV_ROOT}/platform/mirelith/src/markup/tables.cpp
          ${CORV_ROOT}/platform/mirelith/src/markup/beep.cpp
  INCLUDES ${CORV_ROOT}/platform/mirelith/include ${CORV_ROOT}/platform/browser/src)
