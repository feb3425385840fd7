# The hub page's settings, links and page generation.
corv_fuzz(hub_text ${CORV_ROOT}/fuzz/hub_text_fuzz.cpp
  SOURCES ${CORV_ROOT}/paneloft/dialogs/hub/HubText.cpp
          ${CORV_ROOT}/platform/mirelith/src/stringeditor.cpp
  INCLUDES ${CORV_ROOT}/paneloft ${CORV_ROOT}/paneloft/include ${CORV_ROOT}/platform/mirelith/include)
