# Product import timings through the table classes against raw prepared inserts.
add_executable(persist_bench ${CMAKE_CURRENT_LIST_DIR}/persist_bench.cpp)
set_target_properties(persist_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(persist_bench PRIVATE qvr_data qvr_compile_rules)
