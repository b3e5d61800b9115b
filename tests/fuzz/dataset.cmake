# libFuzzer target for the dataset filter and aggregate expressions. The parser,
# the evaluator and the value comparison are compiled in with the instrumentation;
# they need nothing but Qt Core. Needs clang.
get_target_property(qvr_dataset_dir qvr_dataset SOURCE_DIR)
add_executable(fuzz_expression ${CMAKE_CURRENT_LIST_DIR}/ExpressionFuzzer.cpp
  ${qvr_dataset_dir}/FilterExpression.cpp ${qvr_dataset_dir}/VariantCompare.cpp)
target_include_directories(fuzz_expression PRIVATE ${qvr_dataset_dir})
target_compile_options(fuzz_expression PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_expression PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_expression PRIVATE qvr_compile_rules Qt6::Core)
set_target_properties(fuzz_expression PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
