# The prompts' text rules: list abbreviations, number texts, escapes of
# answers and defaults, prepared commands, file answers, file dialog lists.
corv_fuzz(prompt_text ${CORV_ROOT}/fuzz/prompt_text_fuzz.cpp
  SOURCES ${CORV_ROOT}/corvelle/app/prompts/PromptText.cpp
          ${CORV_ROOT}/paneloft/dialogs/prompt/PromptRules.cpp
  INCLUDES ${CORV_ROOT}/corvelle ${CORV_ROOT}/paneloft ${CORV_ROOT}/paneloft/include)
