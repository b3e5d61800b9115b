# One target that carries the compile rules every library and executable follows.
add_library(qvr_compile_rules INTERFACE)
target_compile_features(qvr_compile_rules INTERFACE cxx_std_20)
target_compile_options(qvr_compile_rules INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(QVR_WARNINGS_AS_ERRORS)
  target_compile_options(qvr_compile_rules INTERFACE -Werror)
endif()
target_compile_definitions(qvr_compile_rules INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER
  QT_NO_KEYWORDS)
