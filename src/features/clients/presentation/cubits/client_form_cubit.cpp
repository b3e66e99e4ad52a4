/*
 * Saves a client by turning the form values into a JSON body with clientFormBody and handing the
 * repository's create or update task to guardedRun. Both ways end in the same state types, so a
 * listener can treat them alike.
 */
#include "features/clients/presentation/cubits/client_form_cubit.h"

#include "features/clients/data/repositories/client_repository.h"

ClientFormCubit::ClientFormCubit(std::shared_ptr<ClientRepository> repository)
    : Cubit<ClientFormState>(ClientFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> ClientFormCubit::createClient(ClientFormValues values)
{
    return guardedRun<ClientFormLoading, ClientFormSuccess, ClientFormError>(
        m_repository->create(clientFormBody(values)));
}

QCoro::Task<> ClientFormCubit::updateClient(QString id, ClientFormValues values)
{
    return guardedRun<ClientFormLoading, ClientFormSuccess, ClientFormError>(
        m_repository->update(std::move(id), clientFormBody(values)));
}
