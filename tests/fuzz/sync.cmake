# libFuzzer target for the back-office reply decoder. The decoder's own source is
# compiled in with the instrumentation; the rest comes from the libraries. Needs clang.
get_target_property(qvr_sync_dir qvr_sync SOURCE_DIR)
add_executable(fuzz_backoffice_reply ${CMAKE_CURRENT_LIST_DIR}/BackOfficeReplyFuzzer.cpp ${qvr_sync_dir}/RemoteValue.cpp)
target_include_directories(fuzz_backoffice_reply PRIVATE ${qvr_sync_dir})
target_compile_options(fuzz_backoffice_reply PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_backoffice_reply PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_backoffice_reply PRIVATE qvr_data qvr_compile_rules)
set_target_properties(fuzz_backoffice_reply PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)

# libFuzzer target for the reply reader of the back-office link's HTTP client.
get_target_property(qvr_connection_dir qvr_connection SOURCE_DIR)
add_executable(fuzz_http_channel_reader ${CMAKE_CURRENT_LIST_DIR}/HttpChannelReaderFuzzer.cpp
  ${qvr_connection_dir}/HttpChannelReader.cpp)
target_include_directories(fuzz_http_channel_reader PRIVATE ${qvr_connection_dir})
target_compile_options(fuzz_http_channel_reader PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_http_channel_reader PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_http_channel_reader PRIVATE qvr_compile_rules Qt6::Core)
set_target_properties(fuzz_http_channel_reader PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
