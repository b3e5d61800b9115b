# Back-office client timings against the simulator (needs python3).
add_executable(sync_bench sync_bench.cpp ${PROJECT_SOURCE_DIR}/tests/support/Simulator.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ListeningChild.cpp)
set_target_properties(sync_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_include_directories(sync_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_compile_definitions(sync_bench PRIVATE QVR_DEFAULT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(sync_bench PRIVATE qvr_sync qvr_compile_rules Qt6::Network)
