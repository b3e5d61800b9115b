# Order and product query timings on a company of realistic size.
add_executable(queries_bench ${CMAKE_CURRENT_LIST_DIR}/queries_bench.cpp)
set_target_properties(queries_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(queries_bench PRIVATE qvr_data qvr_compile_rules)
