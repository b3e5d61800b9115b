# Synchronization run timings: order upload and import-step rows against raw inserts
# (needs python3 for the simulator).
add_executable(syncrun_bench ${CMAKE_CURRENT_LIST_DIR}/syncrun_bench.cpp ${PROJECT_SOURCE_DIR}/tests/support/Simulator.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ListeningChild.cpp)
set_target_properties(syncrun_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_include_directories(syncrun_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_compile_definitions(syncrun_bench PRIVATE QVR_DEFAULT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(syncrun_bench PRIVATE qvr_syncrun qvr_compile_rules Qt6::Network)
add_dependencies(syncrun_bench qvr_template_database)

# The imports of a run against a company of realistic size: first and incremental run.
add_executable(syncimports_bench ${CMAKE_CURRENT_LIST_DIR}/syncimports_bench.cpp ${PROJECT_SOURCE_DIR}/tests/support/Simulator.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ListeningChild.cpp)
set_target_properties(syncimports_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_include_directories(syncimports_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_compile_definitions(syncimports_bench PRIVATE QVR_DEFAULT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(syncimports_bench PRIVATE qvr_syncrun qvr_compile_rules Qt6::Network)
add_dependencies(syncimports_bench qvr_template_database)
