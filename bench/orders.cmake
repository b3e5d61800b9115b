# The order form on a company of realistic size.
add_executable(order_form_bench ${CMAKE_CURRENT_LIST_DIR}/order_form_bench.cpp)
set_target_properties(order_form_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(order_form_bench PRIVATE qvr_app Qt6::Test qvr_compile_rules)
add_dependencies(order_form_bench qvr_template_database)

# The colour dialog on a reference of 8 colours by 12 sizes.
add_executable(item_dialogs_bench ${CMAKE_CURRENT_LIST_DIR}/item_dialogs_bench.cpp)
set_target_properties(item_dialogs_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(item_dialogs_bench PRIVATE qvr_app Qt6::Test qvr_compile_rules)
add_dependencies(item_dialogs_bench qvr_template_database)

# The orders list, the delivery split and the duplication on a company of realistic size.
add_executable(orders_list_bench ${CMAKE_CURRENT_LIST_DIR}/orders_list_bench.cpp)
set_target_properties(orders_list_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(orders_list_bench PRIVATE qvr_app Qt6::Test qvr_compile_rules)
add_dependencies(orders_list_bench qvr_template_database)

# The packing list PDF of an order of 100 lines with photos and of one of 1 000 lines.
add_executable(packing_list_bench ${CMAKE_CURRENT_LIST_DIR}/packing_list_bench.cpp)
set_target_properties(packing_list_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(packing_list_bench PRIVATE qvr_app qvr_compile_rules)
add_dependencies(packing_list_bench qvr_template_database)
